// Runs the vorn-query program as a process: output, error report, status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps the text in single quotes for the shell and turns each apostrophe into '\'' (close the
// quote, an escaped apostrophe, reopen), so it's becomes 'it'\''s' and no character is interpreted
// by the shell.
std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, which is what
// `out` holds when the output was sent elsewhere.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where the program's standard input and output go; empty for a file of
// the test's own (the query text, the captured output).
struct Streams {
  std::string in;
  std::string out;
};

// Runs vorn-query in `dir`; the query text goes through standard input
// ("-") unless `args` are given instead.
Outcome runQuery(const std::string& dir, const std::string& query, const std::string& args = "-",
                 const Streams& streams = {}) {
  // One scratch directory per test process, named by its pid; it is removed again before
  // returning.
  const fs::path tmp = fs::temp_directory_path() / ("vorn_query_test_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  std::ofstream(tmp / "query.txt", std::ios::binary) << query;
  // The query text is always written, but it reaches the program only when standard input is not
  // redirected elsewhere.
  const std::string in = streams.in.empty() ? (tmp / "query.txt").string() : streams.in;
  const std::string out = streams.out.empty() ? (tmp / "out").string() : streams.out;
  // The command changes into `dir` first, so relative document names in the query resolve there.
  // `args` is inserted unquoted, so callers quote a query given as an argument themselves; an
  // empty `args` runs the program with no argument at all.
  const std::string cmd = "cd " + shellQuoted(dir) + " && " + shellQuoted(VORN_QUERY_EXE) + " " + args + " < " +
                          shellQuoted(in) + " > " + shellQuoted(out) + " 2> " + shellQuoted((tmp / "err").string());
  const int raw = std::system(cmd.c_str());
  Outcome o;
  // The status is the shell's exit status, which is the program's; a run ended by a signal gives
  // -1.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(tmp / "out");
  o.err = slurp(tmp / "err");
  fs::remove_all(tmp);
  return o;
}

// Only this fixed start of the elapsed-time report is compared, because the remaining fields vary
// from run to run.
const std::string kTimeHead = "Ricerca embedding, tempo impiegato:\nTimeDiff {tdYear = 0, tdMonth = 0, tdDay = 0, ";

TEST(QueryMain, WritesTheResultAndTheElapsedTime) {
  const Outcome o = runQuery(VORN_TEST_DATA, "\nfilterAllExact person(age(X)) in file 'language/people.xml' "
                                             "where &X > 40& (P)");
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string result = "<Results>\n   <person>\n      <age>51</age>\n   </person>\n</Results>\n\n";
  // Compares the result and the start of the time report; the rest of the output holds the
  // measured time.
  EXPECT_EQ(o.out.substr(0, result.size() + kTimeHead.size()), result + kTimeHead);
  EXPECT_EQ(o.err, "");
}

TEST(QueryMain, TakesTheQueryAsAnArgument) {
  const Outcome o = runQuery(VORN_TEST_DATA, "", shellQuoted("count (filterAllExact person() in file "
                                                             "'language/people.xml')"));
  EXPECT_EQ(o.status, 0) << o.err;
  // The count line and the blank line after it make 30 characters; the 3 more are the start of the
  // time report.
  EXPECT_EQ(o.out.substr(0, 33), "<Results Embedding Num=\"2\"/>\n\nRic");
}

TEST(QueryMain, ParseErrorEndsWithStatus1) {
  // The message keeps its place on standard output; only the status tells a
  // script that no result came.
  const Outcome o = runQuery(VORN_TEST_DATA, "\nfilterOneBest person() in file (P)");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "Attention Parse error at line 2\n\n");
  EXPECT_EQ(o.err, "");
}

// A document path as a file dialog may return it, with blanks, "-", ","
// and parentheses, and the tag "country", which begins with a keyword.
TEST(QueryMain, PathsWithAnyCharacterButTheApostropheAndTheTagCountry) {
  // The directory name itself contains a blank and a comma, so both the working directory and the
  // document path test quoting.
  const fs::path dir = fs::temp_directory_path() / ("vorn-query test, " + std::to_string(getpid()));
  fs::create_directories(dir / "my-docs, (copy)");
  fs::copy_file(fs::path(VORN_TEST_DATA) / ".." / ".." / "examples" / "auction.xml",
                dir / "my-docs, (copy)" / "auction-1,2.xml", fs::copy_options::overwrite_existing);

  // Relative to the working directory `dir`, which runQuery changes into.
  const Outcome relative = runQuery(dir.string(), "\nfilterAllExact address(country(X)) in file "
                                                  "'my-docs, (copy)/auction-1,2.xml' (P)");
  EXPECT_EQ(relative.status, 0) << relative.err;
  const std::string country = "<Results>\n   <address>\n      <country>Italy</country>\n   </address>\n</Results>\n\n";
  EXPECT_EQ(relative.out.substr(0, country.size()), country);
  EXPECT_EQ(relative.err, "");

  // Absolute path, resolved independently of the working directory.
  const Outcome absolute = runQuery(VORN_TEST_DATA, "\ncount (filterAllExact item(location()) in file '" +
                                                        (dir / "my-docs, (copy)" / "auction-1,2.xml").string() +
                                                        "' (P))");
  EXPECT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_EQ(absolute.out.substr(0, 30), "<Results Embedding Num=\"3\"/>\n\n");
  fs::remove_all(dir);
}

TEST(QueryMain, EmptyResultIsAResult) {
  const Outcome o = runQuery(VORN_TEST_DATA, "\nfilterAllExact person(phone()) in file 'language/people.xml' (P)");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 17), "<Empty Result/>\n\n");
}

TEST(QueryMain, UnreadableFilesEndTheRunWithStatus1) {
  using namespace std::string_literals;
  struct Case {
    std::string query;
    std::string err;
  };
  const Case cases[] = {
      {"filterOneBest person() in file 'language/missing.xml'",
       "vorn-query: cannot read 'language/missing.xml': No such file or directory\n"},
      {"filterOneBest person() in file 'language'", "vorn-query: cannot read 'language': Is a directory\n"},
      // A nested query's file is read before anything is written.
      {"filterOneBest name() in (filterOneBest person() in file 'nothing/here.xml')",
       "vorn-query: cannot read 'nothing/here.xml': No such file or directory\n"},
      // The name is all of the quoted text, not the readable file before its NUL.
      {"filterAllBest person(name()) in file 'language/people.xml\0 is not this file' (P)"s,
       "vorn-query: cannot read 'language/people.xml\0 is not this file': No such file or directory\n"s},
  };
  // Each case expects nothing on standard output: the failure ends the run before any result is
  // written.
  for (const Case& c : cases) {
    const Outcome o = runQuery(VORN_TEST_DATA, c.query);
    EXPECT_EQ(o.status, 1) << c.query;
    EXPECT_EQ(o.out, "") << c.query;
    EXPECT_EQ(o.err, c.err) << c.query;
  }
}

TEST(QueryMain, UnreadableStandardInputEndsTheRunWithStatus1) {
  // Standard input is the test data directory itself, so reading the query fails.
  const Outcome o = runQuery(VORN_TEST_DATA, "", "-", {VORN_TEST_DATA, ""});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "vorn-query: cannot read standard input: Is a directory\n");
}

TEST(QueryMain, ReadsTheDocumentFromStandardInput) {
  // The query comes as an argument, which leaves standard input free to carry the document that
  // '/dev/stdin' names.
  const Outcome o = runQuery(VORN_TEST_DATA, "",
                             shellQuoted("count (filterAllExact person(name()) in file '/dev/stdin')"),
                             {std::string(VORN_TEST_DATA) + "/language/people.xml", ""});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 30), "<Results Embedding Num=\"2\"/>\n\n");
}

TEST(QueryMain, WriteToAFullDeviceEndsWithStatus1) {
  // /dev/full accepts no writes, so every write to standard output fails with "No space left on
  // device".
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Outcome o = runQuery(VORN_TEST_DATA, "\nfilterAllExact person() in file 'language/people.xml' (P)", "-",
                             {"", "/dev/full"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "vorn-query: write error: No space left on device\n");
  // The parse failure's message is output too, and its loss is reported the same way.
  const Outcome p = runQuery(VORN_TEST_DATA, "filterOneBest", "-", {"", "/dev/full"});
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "vorn-query: write error: No space left on device\n");
}

TEST(QueryMain, WriteToAClosedPipeEndsWithStatus1) {
  // The pipe's reading end is closed before the program starts, so every
  // write fails, whatever the timing.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  // With no reading end left, a write to the pipe fails with EPIPE; the child inherits only the
  // writing end.
  close(fds[0]);
  const std::string query = "count (filterAllExact person() in file 'language/people.xml')";
  // fork and exec are used directly so the child's standard output is exactly this pipe.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(fds[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    // _exit skips the exit handlers and buffer flushing the forked copy of the test process would
    // otherwise run.
    if (chdir(VORN_TEST_DATA) != 0) _exit(127);
    execl(VORN_QUERY_EXE, VORN_QUERY_EXE, query.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its writing ends; otherwise the read below would never see end of file.
  close(fds[1]);
  close(errPipe[1]);
  std::string err;
  char chunk[256];
  // Standard error is drained before waitpid, so a child that writes a lot cannot block on a full
  // pipe.
  for (ssize_t n; (n = read(errPipe[0], chunk, sizeof chunk)) > 0;) err.append(chunk, static_cast<std::size_t>(n));
  close(errPipe[0]);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  // A normal exit is required: a run killed by SIGPIPE would fail here and show the signal number.
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal: " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(err, "vorn-query: write error: Broken pipe\n");
}

TEST(QueryMain, Utf16DocumentEndsTheRunWithStatus1) {
  const fs::path dir = fs::temp_directory_path() / ("vorn_query_utf16_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The length is given because the bytes include NULs that would end a plain C string.
  std::ofstream(dir / "u16.xml", std::ios::binary) << std::string("\xFF\xFE<\0s\0/\0>\0", 10);
  const Outcome o = runQuery(dir.string(), "filterOneBest person() in file 'u16.xml'");
  fs::remove_all(dir);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "vorn-query: u16.xml: UTF-16 documents are not supported\n");
}

// Answers whose cost reaches the limit are dropped as the engine's rules
// say; the run says so once on the error output and keeps its status.
TEST(QueryMain, AnswersPastTheCostLimitAreReportedOnce) {
  const fs::path dir = fs::temp_directory_path() / ("vorn_query_deep_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Builds documents of 400 and 600 nested item elements, each one chain.
  for (int depth : {400, 600}) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<item>";
    for (int i = 0; i < depth; ++i) text += "</item>";
    std::ofstream(dir / ("chain" + std::to_string(depth) + ".xml"), std::ios::binary) << text;
  }
  // Counts answers by the occurrences of "<Query Rank" in the output.
  auto answers = [](const std::string& out) {
    int n = 0;
    for (std::size_t at = out.find("<Query Rank"); at != std::string::npos; at = out.find("<Query Rank", at + 1)) ++n;
    return n;
  };
  const Outcome shallow = runQuery(dir.string(), "filterAllBest item(item()) in file 'chain400.xml' (P)");
  const Outcome deep = runQuery(dir.string(), "filterAllBest item(item()) in file 'chain600.xml' (P)");
  // Two sub-queries over the deep chain: still one report.
  const Outcome twice = runQuery(dir.string(), "count (filterOneBest item(item()) in (filterAllBest item(item()) "
                                               "in file 'chain600.xml' (P)))");
  fs::remove_all(dir);
  EXPECT_EQ(shallow.status, 0);
  EXPECT_EQ(answers(shallow.out), 400);
  EXPECT_EQ(shallow.err, "");
  EXPECT_EQ(deep.status, 0);
  // The 600-deep chain yields only 500 answers; the rest are past the cost limit, while the status
  // stays 0.
  EXPECT_EQ(answers(deep.out), 500);
  EXPECT_EQ(deep.err, "vorn-query: answers deeper than about 500 levels were left out\n");
  EXPECT_EQ(twice.status, 0);
  EXPECT_EQ(twice.err, "vorn-query: answers deeper than about 500 levels were left out\n");
}

TEST(QueryMain, WrongArgumentsShowUsage) {
  // An empty `args` starts the program with no argument, which must show usage and exit with 2.
  const Outcome o = runQuery(VORN_TEST_DATA, "", "");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("usage: vorn-query"), std::string::npos);
}

// Approximate queries over a real auction document.
TEST(QueryMain, XMarkAuctionItems) {
  const std::string dir = std::string(VORN_SHARED_DATA) + "/xmark";
  const fs::path doc = fs::path(dir) / "auction_f0.001.xml";
  if (!fs::exists(doc)) GTEST_SKIP() << "no XMark document at " << doc;
  const std::string text = slurp(doc);
  int items = 0;
  // The expected number of answers is the number of "<item id" occurrences in the document.
  for (std::size_t at = text.find("<item id"); at != std::string::npos; at = text.find("<item id", at + 1)) ++items;
  ASSERT_GT(items, 0);

  const Outcome count = runQuery(dir, "count (filterAllExact item(name()) in file 'auction_f0.001.xml')");
  EXPECT_EQ(count.status, 0) << count.err;
  EXPECT_EQ(count.out.substr(0, count.out.find('\n')),
            "<Results Embedding Num=\"" + std::to_string(items) + "\"/>");

  // Every item has a name: as many exact answers of rank 0, each an item
  // over its name with the text.
  const Outcome best = runQuery(dir, "filterAllBest item(name(X)) in file 'auction_f0.001.xml'");
  EXPECT_EQ(best.status, 0) << best.err;
  int rankZero = 0, names = 0;
  std::istringstream lines(best.out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "   <Query Rank rank=\"0\"/>") ++rankZero;
    // "      <name>" is 12 characters and "</name>" 7, so a length above 19 requires a non-empty
    // name text.
    if (line.rfind("      <name>", 0) == 0 && line.size() > 19 && line.substr(line.size() - 7) == "</name>") ++names;
  }
  EXPECT_EQ(rankZero, items);
  EXPECT_EQ(names, items);
  EXPECT_EQ(best.out.substr(0, 10), "<Results>\n");
}

}  // namespace

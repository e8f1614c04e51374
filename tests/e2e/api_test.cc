/*
 * End-to-end tests of the `api` command. Each test runs the zorv binary in a sandbox through the
 * fixture's Zorv or sandbox.Run, against a fake portal. Answers are scripted with Enqueue, and the
 * requests received are read back with Requests and Count. The checks cover exit codes (2 for
 * usage errors, 1 for an error answer, 3 when signed out, 5 when the connection fails), exact
 * standard output and error texts, and output targets down to their file type, mode and leftover
 * temporary files. Several tests pair FIFOs or sockets with helper threads, and the order in which
 * they open and read keeps the test from blocking.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/portal_fixture.h"
#include "e2e/unwritable.h"
#include "util/utf8.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

class ApiE2e : public e2e::PortalTest {
 protected:
  // Each test starts signed in; NotSignedInOrUnreachable signs out on its own.
  void SetUp() override { Login(); }
  // Without a newline, find gives npos and substr returns the whole text.
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
};

// The whole path table is in the raw client's unit test; here: nothing is sent.
TEST_F(ApiE2e, PathsOffTheHostAreRefusedWithoutARequest) {
  const std::string not_a_path =
      " is not a path on the ZORV. Give a path that starts with a single '/', for example /api/claims/me.";
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {"api/echo", "'api/echo'" + not_a_path},
      {"//127.0.0.2/api/echo", "'//127.0.0.2/api/echo'" + not_a_path},
      {"/a#b#c", "'/a#b#c' does not stay on the ZORV host."},
  };
  // A relative path, a path starting "//", and one whose '#' parts leave the host each fail before
  // anything is sent.
  for (const auto& c : cases) {
    RunResult r = Zorv({"api", "GET", c.path});
    EXPECT_EQ(r.exit_code, 2) << c.path;
    EXPECT_EQ(FirstLine(r.err), "Error: " + c.error);
    // Exit code 2, with the help text appended, marks a usage error.
    EXPECT_NE(r.err.find("\n\nDescription:"), std::string::npos) << "usage errors show the help";
  }
  // An empty request log shows that no run reached the portal.
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ApiE2e, ArgumentsAreCheckedInOrderBeforeAnythingIsSent) {
  // body.json exists, so the --body/--input case fails only on the pair of options and not on a
  // missing file.
  e2e::WriteFile(sandbox.Home() + "/body.json", "{}");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"api", "FETCH", "/api/echo"}, "Unknown method 'FETCH'. Use one of: GET, POST, PUT, PATCH, DELETE."},
      {{"api", "POST", "/api/echo", "-b", "", "-i", "body.json"}, "Use either --body or --input, not both."},
      {{"api", "POST", "/api/echo", "-i", "missing.json"}, "The file 'missing.json' does not exist."},
      {{"api", "GET", "/api/echo", "-H", "X-Trace"}, "The header 'X-Trace' must look like 'Name: value'."},
      {{"api", "GET", "/api/echo", "-H", ": x"}, "The header ': x' must look like 'Name: value'."},
      {{"api", "GET", "/api/echo", "-H", "X Trace: 1"}, "The header 'X Trace: 1' must look like 'Name: value'."},
      {{"api", "GET", "/api/echo", "-H", "X-A: 1\r\nX-Evil: 2"},  // control characters are shown scrubbed
       "The header 'X-A: 1\xEF\xBF\xBD\nX-Evil: 2' must look like 'Name: value'."},
      {{"api", "GET", "/api/echo", "-H", " authorization : Bearer stolen"},
       "The header 'authorization' is set by the CLI and cannot be given."},
      {{"api", "GET", "/api/echo", "-H", "HOST: evil.example.com"},
       "The header 'HOST' is set by the CLI and cannot be given."},
      {{"api", "POST", "/api/echo", "-b", "{}", "-H", "content-type: json"},
       "The header 'content-type' has an invalid value 'json'. Give a media type such as application/json."},
      {{"api", "POST", "/api/echo", "-b", "{}", "-H", "Content-Type: text/plain; charset"},
       "The header 'Content-Type' has an invalid value 'text/plain; charset'. Give a media type such as "
       "application/json."},
      {{"api", "GET", "/api/echo", "-H", "Accept: application/json, nonsense"},
       "The header 'Accept' has an invalid value 'application/json, nonsense'. Give media types such as "
       "application/json, separated by commas."},
      {{"api", "GET", "/api/echo", "-H", "ACCEPT: */*; q"},
       "The header 'ACCEPT' has an invalid value '*/*; q'. Give media types such as application/json, separated by "
       "commas."},
  };
  // Each message shows the argument as given or trimmed (" authorization " is shown as
  // 'authorization'), with control characters scrubbed. Content-Type and Accept values are checked
  // as media types before any request is made.
  for (const auto& c : cases) {
    RunResult r = Zorv(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.error;
    // Everything before the help's "\n\nDescription:" is compared, so a message that spans lines,
    // like the scrubbed header's with its kept LF, is checked whole.
    EXPECT_EQ(r.err.substr(0, r.err.find("\n\nDescription:")), "Error: " + c.error);
  }
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ApiE2e, SendsWhatWasAskedAndPrintsTheAnswer) {
  // The method is given in lower case and still sent as GET; the query reaches the portal with its
  // JSON value intact.
  RunResult get = Zorv({"api", "get", "/api/echo?skip=0&take=5&filter={\"a\":1}"});
  ASSERT_EQ(get.exit_code, 0) << get.err;
  EXPECT_EQ(get.out.back(), '\n') << "a line end is added";
  EXPECT_EQ(get.out.find('\n'), get.out.size() - 1) << "and only one";
  Json echo = Json::parse(get.out);
  EXPECT_EQ(echo["method"], "GET");
  EXPECT_EQ(echo["query"]["take"], "5");
  EXPECT_EQ(echo["query"]["filter"], "{\"a\":1}");
  // With no Accept header given, application/json is sent.
  EXPECT_EQ(echo["accept"], "application/json");
  EXPECT_EQ(echo["user"], "ada");

  // "--input -" reads the body from the standard input passed as Zorv's third argument. Its
  // closing line break is dropped, and an empty header value ("X-Empty:") is accepted.
  RunResult piped = Zorv({"api", "PATCH", "/api/echo", "--input", "-", "-H", "Content-Type: application/merge-patch+json",
                          "-H", "X-Trace: t1", "-H", "X-Empty:", "-H", "Accept: application/json, text/plain"},
                         {}, "{\"title\":\"x\"}\n");
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  echo = Json::parse(piped.out);
  EXPECT_EQ(echo["body"], "{\"title\":\"x\"}") << "without the line break";
  EXPECT_EQ(echo["contentType"], "application/merge-patch+json");
  EXPECT_EQ(echo["accept"], "application/json, text/plain");
  EXPECT_EQ(echo["headers"]["X-Trace"], "t1");

  // The length argument keeps the leading NUL as data. 0xFF is not valid UTF-8, yet the portal
  // must get it unchanged.
  std::string binary("\x00\x01\xff{", 4);
  e2e::WriteFile(sandbox.Home() + "/upload.bin", binary);
  // --json sends Content-Type application/json even though the file's bytes are not JSON.
  RunResult file = Zorv({"api", "PUT", "/api/echo", "-i", "upload.bin", "--json"});
  ASSERT_EQ(file.exit_code, 0) << file.err;
  EXPECT_EQ(portal.Requests().back().body, binary) << "sent byte for byte";
  EXPECT_EQ(portal.Requests().back().Header("Content-Type"), "application/json");
}

TEST_F(ApiE2e, OutputGoesToTheFileExactlyAndOnlyForASuccess) {
  RunResult saved = Zorv({"api", "GET", "/api/bytes", "-o", "bytes.bin"});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  // With -o the answer goes only to the file, and the note goes to standard error.
  EXPECT_EQ(saved.err, "Saved 256 bytes to bytes.bin.\n");
  std::string expected;
  for (int i = 0; i < 256; ++i) expected += static_cast<char>(i);
  EXPECT_EQ(e2e::ReadFile(sandbox.Home() + "/bytes.bin"), expected);

  // The next answer on this route is a 403; its body goes to standard output and no file is made.
  portal.Enqueue("GET", "/api/bytes", {.status = 403, .body = R"({"title":"Forbidden"})"});
  RunResult refused = Zorv({"api", "GET", "/api/bytes", "-o", "denied.bin"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "{\"title\":\"Forbidden\"}\n");
  EXPECT_EQ(refused.err, "Error: ZORV API 403: Forbidden\n");
  EXPECT_FALSE(e2e::Exists(sandbox.Home() + "/denied.bin"));

  // A missing folder is not created, and the failed write leaves no name containing ".tmp" behind.
  RunResult nowhere = Zorv({"api", "GET", "/api/bytes", "-o", "no/such/folder/out.bin"});
  EXPECT_EQ(nowhere.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(sandbox.Home() + "/no"));
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.Home()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

// Reads until end of file or a failed read, such as EAGAIN on a nonblocking FIFO with nothing
// buffered, then closes fd, which the caller hands over. zorv has exited by then, so its 256 bytes
// are already in the buffer.
std::string Drain(int fd) {
  std::string data;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<size_t>(n));
  close(fd);
  return data;
}

// Every target gets the answer and keeps its kind: what is not a regular file is written in
// place, a regular file is replaced keeping its mode, a link stays a link.
TEST_F(ApiE2e, OutputTargetsKeepTheirKind) {
  const std::string home = sandbox.Home();
  std::string expected;
  for (int i = 0; i < 256; ++i) expected += static_cast<char>(i);

  // A FIFO with its reader already there, and a listening socket: zorv's write lands in their buffers.
  ASSERT_EQ(mkfifo((home + "/pipe").c_str(), 0600), 0);
  // O_NONBLOCK lets this open return without a writer. A reader is then in place when zorv opens
  // the FIFO for writing.
  const int fifo = open((home + "/pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  // A nonblocking listener makes accept4 below fail at once, instead of waiting, if zorv never
  // connected.
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (home + "/sock").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // Root may replace /dev/null itself: it gets a null device of its own in the sandbox.
  std::string device = "/dev/null";
  if (geteuid() == 0) {
    device = home + "/null";
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  }
  e2e::WriteFile(home + "/mode.bin", "old");
  // A mode other than the usual default shows whether the replacement kept it.
  chmod((home + "/mode.bin").c_str(), 0604);
  e2e::WriteFile(home + "/dotfiles/kept.bin", "old");
  // A relative link into dotfiles and an absolute link to a file not yet there: the answer must
  // reach each target while the link itself stays a link.
  std::filesystem::create_symlink("dotfiles/kept.bin", home + "/link.bin");
  std::filesystem::create_symlink(home + "/dotfiles/new.bin", home + "/dangling.bin");

  struct Case {
    std::string target;
    std::string kept;  // a file whose kind must stay, empty for none
    // The file type bits (the S_IFMT part) that lstat must report after the run.
    mode_t kind;
    // Returns what the target received, read after zorv has exited.
    std::function<std::string(const RunResult&)> received;
  };
  const Case cases[] = {
      {"pipe", home + "/pipe", S_IFIFO, [&](const RunResult&) { return Drain(fifo); }},
      {"sock", home + "/sock", S_IFSOCK,
       [&](const RunResult&) {
         int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
         return connection < 0 ? std::string("(no connection)") : Drain(connection);
       }},
      {device, device, S_IFCHR, [&](const RunResult&) { return expected; }},  // the kind is the check
      {"/dev/stdout", "", 0, [](const RunResult& r) { return r.out; }},
      {"mode.bin", home + "/mode.bin", S_IFREG, [&](const RunResult&) { return e2e::ReadFile(home + "/mode.bin"); }},
      {"link.bin", home + "/link.bin", S_IFLNK,
       [&](const RunResult&) { return e2e::ReadFile(home + "/dotfiles/kept.bin"); }},
      {"dangling.bin", home + "/dangling.bin", S_IFLNK,
       [&](const RunResult&) { return e2e::ReadFile(home + "/dotfiles/new.bin"); }},
  };
  for (const auto& c : cases) {
    RunResult r = Zorv({"api", "GET", "/api/bytes", "-o", c.target});
    EXPECT_EQ(r.exit_code, 0) << c.target << ": " << r.err;
    EXPECT_EQ(r.err, "Saved 256 bytes to " + c.target + ".\n");
    // For /dev/stdout the answer is expected in the captured output instead.
    if (c.target != "/dev/stdout") {
      EXPECT_EQ(r.out, "") << c.target;
    }
    EXPECT_EQ(c.received(r), expected) << c.target;
    struct stat st {};
    if (!c.kept.empty()) {
      // lstat, not stat, so a link's own type is checked rather than its target's.
      EXPECT_EQ(lstat(c.kept.c_str(), &st), 0) << c.target;
      EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.target;
    }
  }
  EXPECT_EQ(ModeOf(home + "/mode.bin"), 0604u) << "a replaced file keeps its mode";
  close(listener);
}

// A multi-megabyte answer, made by the portal as it is sent: every kind of target gets it
// byte for byte and its first part before the portal sends the rest, printed it is the same
// text repaired as a whole would be, and one that breaks off leaves the file as it was.
TEST_F(ApiE2e, ALargeAnswerArrivesWholeAndKeepsTheOutputRules) {
  const std::string home = sandbox.Home();
  // (5 << 20) + 3 is 5242883 bytes, produced by repeating `repeat` while the portal sends.
  fake::Script large{.content_type = "application/octet-stream", .size = (5 << 20) + 3};
  for (int i = 0; i < 256; ++i) large.repeat += static_cast<char>(i);
  // The repeat is 266 bytes: bytes 0 to 255, several of them invalid as UTF-8, then a two-, a
  // three- and a four-byte character and a line feed.
  large.repeat += "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\n";  // cut differently on each round
  std::string expected;
  while (expected.size() < static_cast<size_t>(large.size)) expected += large.repeat;
  // 5242883 is 19710 repeats of 266 bytes (5242860) plus 23 bytes, so the answer ends on byte 0x16
  // partway through a repeat, not on a line feed.
  expected.resize(static_cast<size_t>(large.size));
  const std::string saved = "Saved " + std::to_string(expected.size()) + " bytes to ";
  const int64_t first = 1 << 20;  // the part sent before the portal waits to see it arrive

  // Mode 0640 is set so the replacement can be checked for keeping it.
  e2e::WriteFile(home + "/kept.bin", "old");
  chmod((home + "/kept.bin").c_str(), 0640);
  ASSERT_EQ(mkfifo((home + "/pipe").c_str(), 0600), 0);
  // Its reader is there before zorv, and a second writer keeps it from seeing an early end.
  const int reader = open((home + "/pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int writer = open((home + "/pipe").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  // With both ends open, clearing O_NONBLOCK makes the drain thread's reads wait for data instead
  // of failing with EAGAIN.
  fcntl(reader, F_SETFL, 0);
  std::string piped;
  // drained is read from the portal's resume callback on another thread, hence atomic. piped is
  // read only after join.
  std::atomic<int64_t> drained{0};
  // One drain thread serves the whole test; it stops once it holds the full answer or at end of
  // file.
  std::thread drain([&] {
    char buffer[65536];
    for (ssize_t n; piped.size() < expected.size() && (n = read(reader, buffer, sizeof buffer)) > 0;) {
      piped.append(buffer, static_cast<size_t>(n));
      drained += n;
    }
  });
  struct Case {
    std::string target;
    std::function<std::string(const RunResult&)> received;
    std::function<bool()> first_arrived;  // none: standard output is read at the end
  };
  const Case cases[] = {
      {"kept.bin", [&](const RunResult&) { return e2e::ReadFile(home + "/kept.bin"); },
       [&] {
         std::error_code error;
         for (const auto& entry : std::filesystem::directory_iterator(home, error))
           if (entry.path().filename().string().starts_with("kept.bin.tmp") &&
               static_cast<int64_t>(entry.file_size(error)) >= first)
             return true;
         return false;
       }},
      {"/dev/stdout", [](const RunResult& r) { return r.out; }, nullptr},
      {"pipe",
       [&](const RunResult&) {
         close(writer);  // the drain ends with the answer, or at this end when zorv never wrote
         drain.join();
         return piped;
       },
       [&] { return drained.load() >= first; }},
  };
  for (const auto& c : cases) {
    // Each round takes its own copy, so pause_at and resume never reach later uses of large.
    fake::Script script = large;
    std::atomic<bool> streamed{false};
    if (c.first_arrived) {
      script.pause_at = first;
      // The portal holds the rest of the answer until this returns true. Once true, streamed stays
      // true without calling first_arrived again.
      script.resume = [&] { return streamed = streamed || c.first_arrived(); };
    }
    portal.Enqueue("GET", "/api/echo", script);
    RunResult r = Zorv({"api", "GET", "/api/echo", "-o", c.target});
    EXPECT_EQ(r.exit_code, 0) << c.target << ": " << r.err;
    EXPECT_EQ(r.err, saved + c.target + ".\n");
    // EXPECT_TRUE on the comparison keeps a failure from printing two multi-megabyte strings.
    EXPECT_TRUE(c.received(r) == expected) << c.target << ": not the bytes sent";
    if (c.first_arrived) {
      EXPECT_TRUE(streamed) << c.target << ": the answer was held before it was written";
    }
  }
  // The pipe round has already joined the drain thread, so the reader can be closed.
  close(reader);
  EXPECT_EQ(ModeOf(home + "/kept.bin"), 0640u) << "a replaced file keeps its mode";

  // Printed to standard output, the answer must equal Repair of the whole text, although it
  // arrives in pieces. A line end is added because the answer ends on byte 0x16.
  portal.Enqueue("GET", "/api/echo", large);
  RunResult printed = Zorv({"api", "GET", "/api/echo"});
  EXPECT_EQ(printed.exit_code, 0) << printed.err;
  std::string text = zorv::utf8::Repair(expected);
  if (text.back() != '\n') text += '\n';
  EXPECT_TRUE(printed.out == text) << "printed as the whole answer would be";

  fake::Script broken = large;
  // The connection breaks after 3 MiB of the 5 MiB answer.
  broken.break_at = 3 << 20;
  portal.Enqueue("GET", "/api/echo", broken);
  RunResult cut = Zorv({"api", "GET", "/api/echo", "-o", "kept.bin"});
  EXPECT_NE(cut.exit_code, 0);
  EXPECT_EQ(cut.out, "");
  // kept.bin still holds the full answer the first round wrote, not a partial one.
  EXPECT_TRUE(e2e::ReadFile(home + "/kept.bin") == expected) << "the file is as it was";
  for (const auto& entry : std::filesystem::directory_iterator(home))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST_F(ApiE2e, OutputTargetsThatCannotTakeTheAnswerAreRefusedBeforeTheRequest) {
  const std::string home = sandbox.Home();
  // out.d is a folder, and locked.bin a file that Unwritable keeps from being written.
  std::filesystem::create_directory(home + "/out.d");
  e2e::WriteFile(home + "/locked.bin", "keep");
  e2e::Unwritable locked(home + "/locked.bin");
  struct Case {
    std::string target;
    int exit_code;
    std::string error;
  };
  std::vector<Case> cases = {
      {"", 2, "The option '--output' needs a file name."},
      {"out.d", 2, "Cannot write 'out.d': it is a folder. Give the name of a file."},
  };
  // The case is added only when Unwritable reports an errno, whose text ends the message. Its exit
  // code is 1, not the 2 of a usage error.
  if (locked.Errno()) cases.push_back({"locked.bin", 1, "Cannot write 'locked.bin': " + std::string(std::strerror(locked.Errno()))});
  for (const auto& c : cases) {
    // A POST with a body, so only the output check stands between the command and a request.
    RunResult r = Zorv({"api", "POST", "/api/echo", "-b", "{}", "-o", c.target});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.target;
    EXPECT_EQ(FirstLine(r.err), "Error: " + c.error);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(portal.Requests().empty()) << "nothing is sent for an answer that cannot be kept";
  EXPECT_EQ(e2e::ReadFile(home + "/locked.bin"), "keep");
  EXPECT_TRUE(std::filesystem::is_empty(home + "/out.d"));
}

TEST_F(ApiE2e, ErrorAnswersArePrintedAndDescribed) {
  struct Case {
    const char* name;
    fake::Script script;
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {"problem details",
       {.status = 404, .body = R"({"title":"Not Found","detail":"No task 7."})", .content_type = "application/problem+json"},
       {}, 1, "{\"title\":\"Not Found\",\"detail\":\"No task 7.\"}\n", "Error: ZORV API 404: No task 7.\n"},
      {"message member", {.status = 400, .body = R"({"message":"Bad filter."})"}, {}, 1,
       "{\"message\":\"Bad filter.\"}\n", "Error: ZORV API 400: Bad filter.\n"},
      {"HTML with a reason phrase", {.status = 502, .body = "<html>bad gateway</html>\n", .content_type = "text/html"},
       {}, 1, "<html>bad gateway</html>\n", "Error: ZORV API 502: Bad Gateway\n"},
      {"no body", {.status = 500}, {}, 1, "", "Error: ZORV API 500: Internal Server Error\n"},
      {"JSON mode", {.status = 429, .body = "{}"}, {"--json"}, 1, "{}\n",
       "{\n  \"error\": {\n    \"code\": \"error\",\n    \"message\": \"ZORV API 429: Too Many Requests\",\n"
       "    \"exitCode\": 1\n  }\n}\n"},
      {"dropped connection", {.status = 200, .drop = true}, {}, 5, "",
       "Error: The answer of the ZORV API at " + portal.BaseUrl() +
           " broke off or was malformed (transfer closed with outstanding read data remaining).\n"},
  };
  // The message is taken from "detail" (chosen over "title" when both are present), else
  // "message", else the HTTP reason phrase. The body goes to standard output with a line end
  // added, or nothing when there is no body. A dropped connection exits with 5.
  for (const auto& c : cases) {
    portal.Enqueue("GET", "/api/echo", c.script);
    std::vector<std::string> args{"api", "GET", "/api/echo"};
    // Extra options go after the path.
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = Zorv(args);
    EXPECT_EQ(r.exit_code, c.code) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // Any method but GET may have changed something when its answer is lost.
  portal.Enqueue("POST", "/api/echo", {.raw = ""});
  // An empty raw answer closes the connection with no reply at all, after the request was sent.
  RunResult lost = Zorv({"api", "POST", "/api/echo"});
  EXPECT_EQ(lost.exit_code, 5);
  EXPECT_EQ(lost.err, "Error: The connection to the ZORV API at " + portal.BaseUrl() +
                          " broke before an answer came. The request was sent, but its answer was lost: the change "
                          "may have been made.\n");
  // A count of one shows the POST was not retried.
  EXPECT_EQ(portal.Count("POST", "/api/echo"), 1u);
}

TEST_F(ApiE2e, StandardInputOverItsBoundIsRefusedAndNothingIsSent) {
  // The command stops reading early: the rest of the input meets a closed pipe.
  auto* previous = signal(SIGPIPE, SIG_IGN);
  // 4096 bytes past the 16777216-byte bound. With SIGPIPE ignored, the write into the pipe zorv
  // stopped reading fails instead of killing the test process.
  RunResult r = Zorv({"api", "POST", "/api/echo", "-i", "-"}, {}, std::string((16u << 20) + 4096, 'x'));
  // The previous handler is put back right after the run.
  signal(SIGPIPE, previous);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(FirstLine(r.err),
            "Error: Standard input holds more than 16 MiB (16777216 bytes), the most a command reads from it.");
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ApiE2e, NotSignedInOrUnreachable) {
  ASSERT_EQ(Zorv({"auth", "logout"}).exit_code, 0);
  // Clearing the log drops logout's own requests, so the empty check below concerns the api run
  // alone.
  portal.ClearLog();
  RunResult signed_out = Zorv({"api", "GET", "/api/echo"});
  EXPECT_EQ(signed_out.exit_code, 3);
  EXPECT_EQ(signed_out.err, "Error: Not signed in. Run 'zorv auth login'.\n");
  EXPECT_TRUE(portal.Requests().empty());

  Login();
  // With the portal stopped, connecting fails with Connection refused, and the command exits with
  // 5.
  portal.Stop();
  RunResult unreachable = Zorv({"api", "GET", "/api/echo"});
  EXPECT_EQ(unreachable.exit_code, 5);
  EXPECT_EQ(unreachable.err, "Error: Cannot reach the ZORV API: could not connect to " + portal.BaseUrl() +
                                 " (Connection refused). Check the host URL.\n");
}

// `zorv api GET … | head -c 20`: a reader that goes away ends the command as a closed pipe ends
// every other command, quietly and with the answer's own exit code, and the rest is not read.
TEST_F(ApiE2e, AReaderThatGoesAwayEndsTheCommandQuietly) {
  // The FIFO stands in for the pipe into `head -c 20`: it becomes zorv's standard output.
  const std::string fifo = sandbox.Home() + "/head";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    int status;
    int code;
    std::string err;
  } cases[] = {
      {200, 0, ""},
      {500, 1, "Error: ZORV API 500: Internal Server Error\n"},
  };
  for (const auto& c : cases) {
    // Shared with the portal, which counts the bytes it sends; checked below to show the rest was
    // not read.
    auto sent = std::make_shared<std::atomic<int64_t>>(0);
    const fake::Script large{.status = c.status, .content_type = "text/plain", .size = int64_t{64} << 20, .sent = sent};
    portal.Enqueue("GET", "/api/echo", large);
    // Opened anew each round, nonblocking so the open needs no writer; the thread closes it after
    // 20 bytes.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string head;
    std::thread take([&] {
      char buffer[20];
      // Before zorv opens its end a read would see the end at once: wait for what it writes.
      pollfd ready{reader, POLLIN, 0};
      // poll waits up to 30 s for data. The loop stops after 20 bytes, at end of file or on
      // timeout.
      while (head.size() < sizeof buffer && poll(&ready, 1, 30000) > 0) {
        // Reading no more than the bytes still missing keeps head at exactly 20, so the buffer's
        // start can be reused on every read.
        const ssize_t n = read(reader, buffer, sizeof buffer - head.size());
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      // Closing the only reader is what leaves zorv writing into a closed pipe.
      close(reader);
    });
    e2e::RunOptions options{.args = {"api", "GET", "/api/echo"}, .env = Env()};
    options.stdout_path = fifo;
    RunResult r = sandbox.Run(options);
    take.join();
    EXPECT_EQ(r.exit_code, c.code) << c.status << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.status;
    // The first 20 bytes of this text/plain answer are spaces.
    EXPECT_EQ(head, std::string(20, ' ')) << c.status;
    // Fewer than 64 MiB sent shows that zorv stopped reading once its reader was gone.
    EXPECT_LT(sent->load(), large.size) << c.status << ": the rest of the answer was read";
  }
}

}  // namespace

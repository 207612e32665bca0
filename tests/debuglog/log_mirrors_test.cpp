// The TCP mirrors on the loopback interface, on ports the system picks.
#include <gtest/gtest.h>
// The flooding client and the bound addresses are looked at with POSIX
// sockets; the Windows build runs the tests above them.
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <memory>
#include <string>
#include <vector>

#include "debuglog/debug_log.h"
#include "debuglog/debug_log_probe.h"
#include "debuglog/mirror_settings.h"
#include "platform/socket.h"
#include "log_test_support.h"

namespace {

using logtest::LoopbackClient;
using logtest::MaskTimes;
using logtest::ReadWholeFile;

constexpr bool kText = true;
constexpr bool kData = false;

class Mirrors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    Start();
  }

  void Start() {
    log = logtest::MakeLog(dir);
    log->SetMaxLevel(5);
    log->SetDataFormat(1);
  }

  // Connects and waits until the mirror has taken the client.
  void Connect(LoopbackClient& client, bool mirror) {
    ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, mirror, 1));
    ASSERT_TRUE(client.Connect(DebugLogProbe::MirrorPort(*log, mirror)));
    ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, mirror, 2));
  }

  // Reads as many bytes as `expected` holds and masks their time stamps.
  static std::string Receive(LoopbackClient& client, const std::string& expected) {
    return MaskTimes(client.ReadExactly(expected.size()));
  }

  logtest::TempDir dir;
  std::unique_ptr<C_Debug_Log> log;
};

// What a client of each mirror receives for one entry, and what the file
// next to it keeps.
TEST_F(Mirrors, ClientsGetCarriageReturnsWhileTheFilesKeepLineFeeds) {
  const struct {
    const char* name;
    bool mirror;     // the one the client connects to
    int dataFormat;  // for the data entries
    bool text;       // a text entry, else a data entry
    std::vector<unsigned char> bytes;  // of a text entry: its text
    std::string received;
    const char* fileName;
    std::string fileContent;
  } cases[] = {
      {"text, a line feed inside", kText, 1, true, {'o', 'n', 'e', '\n', 't', 'w', 'o'},
       "hh:mm:ss,mmm | L:4 | S:009 | one\r\ntwo\r\n", "debug_log.txt", "\nhh:mm:ss,mmm | L:4 | S:009 | one\ntwo\n"},
      {"data, 17 bytes in hexadecimal", kData, 1, false, [] {
         std::vector<unsigned char> bytes(17);
         bytes[0] = 0x0A;
         return bytes;
       }(),
       "\r\nhh:mm:ss,mmm | L:3 | S:032 | Length:17\r\n"
       "0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \r\n00 \r\n",
       "debug_log.bin",
       "\n\nhh:mm:ss,mmm | L:3 | S:032 | Length:17\n"
       "0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n00 "},
      {"raw data, its own line feeds converted", kData, 0, false, {'a', '\n', 'b'},
       "\r\nhh:mm:ss,mmm | L:3 | S:032 | Length:3\r\na\r\nb\r\n", "debug_log.bin",
       "\n\nhh:mm:ss,mmm | L:3 | S:032 | Length:3\na\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    log->SetDataFormat(c.dataFormat);
    log->EnableOutputs(c.text, !c.text, c.mirror == kText, c.mirror == kData);
    LoopbackClient client;
    Connect(client, c.mirror);
    if (c.text) {
      log->LogText(4, std::string(c.bytes.begin(), c.bytes.end()), 9);
    } else {
      log->LogData(3, c.bytes.data(), static_cast<int>(c.bytes.size()), 32);
    }
    ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
    EXPECT_EQ(Receive(client, c.received), c.received);
    log.reset();  // closes the files
    EXPECT_EQ(MaskTimes(ReadWholeFile(dir.File(c.fileName))), c.fileContent);
    std::remove(dir.File(c.fileName).c_str());
  }
}

TEST_F(Mirrors, ServesOneClientAtATimeAndTheNextAfterItLeaves) {
  log->EnableOutputs(false, false, true, false);
  const std::uint16_t port = DebugLogProbe::MirrorPort(*log, kText);
  LoopbackClient first;
  Connect(first, kText);

  // The port does not listen while the first client is served: the
  // listener was closed before the mirror counted as connected.
  LoopbackClient second;
  EXPECT_FALSE(second.Connect(port));

  first.Close();
  ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 1));
  EXPECT_EQ(DebugLogProbe::MirrorPort(*log, kText), port);
  LoopbackClient third;
  Connect(third, kText);
  log->LogText(4, "for the third", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  const std::string line = "hh:mm:ss,mmm | L:4 | S:009 | for the third\r\n";
  EXPECT_EQ(Receive(third, line), line);
}

TEST_F(Mirrors, WhatAClientSendsIsThrownAway) {
  log->EnableOutputs(true, false, true, false);
  LoopbackClient client;
  Connect(client, kText);
  client.Send(std::string(5000, 'x') + "typed\r\n");
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  log->LogText(4, "after", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));

  const std::string line = "hh:mm:ss,mmm | L:4 | S:009 | after\r\n";
  EXPECT_EQ(Receive(client, line), line);
  EXPECT_EQ(ReadWholeFile(dir.File("debug_log.txt")).find("typed"), std::string::npos);
  EXPECT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 2, std::chrono::milliseconds(0)));
}

TEST_F(Mirrors, ATakenPortLeavesTheOtherOutputsWorking) {
  logtest::TakenPort taken;
  log.reset();
  {
    logtest::ScopedEnv textPort("VELTRONA_LOG_TEXT_PORT", std::to_string(taken.port()));
    logtest::ScopedEnv logDir("VELTRONA_LOG_DIR", dir.path());
    logtest::ScopedEnv dataPort("VELTRONA_LOG_DATA_PORT", "0");
    log = std::make_unique<C_Debug_Log>();
  }
  log->SetMaxLevel(5);
  log->EnableOutputs(true, true, true, true);

  bool outputs[4] = {};
  ASSERT_EQ(log->GetOutputs(outputs[0], outputs[1], outputs[2], outputs[3]), 0);
  for (bool output : outputs) EXPECT_TRUE(output);
  EXPECT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 0, std::chrono::milliseconds(0)));

  LoopbackClient client;
  Connect(client, kData);
  const unsigned char byte = 0xAB;
  log->LogData(3, &byte, 1, 32);
  log->LogText(4, "to the file", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  const std::string block = "\r\nhh:mm:ss,mmm | L:3 | S:032 | Length:1\r\nAB \r\n";
  EXPECT_EQ(Receive(client, block), block);
  EXPECT_NE(ReadWholeFile(dir.File("debug_log.txt")).find("to the file"), std::string::npos);
}

TEST_F(Mirrors, SwitchingAgainDropsTheClient) {
  log->EnableOutputs(true, true, true, true);
  LoopbackClient client;
  Connect(client, kText);
  log->EnableOutputs(true, true, true, true);
  EXPECT_TRUE(client.SeesEndOfStream());

  // It may come back.
  LoopbackClient again;
  Connect(again, kText);
}

TEST_F(Mirrors, AllOffClosesListenersAndClients) {
  log->EnableOutputs(false, false, true, true);
  const std::uint16_t dataPort = DebugLogProbe::MirrorPort(*log, kData);
  LoopbackClient client;
  Connect(client, kText);
  log->EnableOutputs(false, false, false, false);
  EXPECT_TRUE(client.SeesEndOfStream());
  EXPECT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kData, 0, std::chrono::milliseconds(0)));
  // A closed listener lives on while the worker's wait still holds it; once
  // the worker has come round, it is gone.
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  LoopbackClient late;
  EXPECT_FALSE(late.Connect(dataPort));
}

TEST_F(Mirrors, AClientThatStopsReadingNeverHoldsTheWorker) {
  log->EnableOutputs(true, false, true, false);
  LoopbackClient client;  // never reads
  Connect(client, kText);
  const std::string text(4000, 'y');
  for (int i = 0; i < 2000; ++i) log->LogText(4, text.c_str(), 30);  // far more than the socket buffers hold
  log->LogText(4, "last", 30);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log, std::chrono::seconds(30)));
  EXPECT_NE(ReadWholeFile(dir.File("debug_log.txt")).find("last"), std::string::npos);
}

#ifndef _WIN32
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(Mirrors, AFloodingClientIsHeldBackAndStillSeenLeaving) {
  log->EnableOutputs(false, false, true, false);
  ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 1));
  int flooder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(flooder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(DebugLogProbe::MirrorPort(*log, kText));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(flooder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 2));

  // Sends whenever the connection takes more; only TCP's flow control, that
  // is a worker that reads nothing, lets it sleep. It says when that first
  // happened: the buffers are full.
  std::atomic<bool> stop{false};
  std::atomic<long long> sent{0};
  std::mutex mutex;
  std::condition_variable heldBack;
  bool full = false;
  std::thread flood([&] {
    const std::string chunk(16384, 'z');
    while (!stop) {
      pollfd p{flooder, POLLOUT, 0};
      if (poll(&p, 1, 10) != 1) {
        std::lock_guard lock(mutex);
        full = true;
        heldBack.notify_all();
        continue;
      }
      ssize_t n = send(flooder, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += n;
    }
  });
  bool wasHeldBack = false;
  {
    std::unique_lock lock(mutex);
    wasHeldBack = heldBack.wait_for(lock, std::chrono::seconds(10), [&] { return full; });
  }
  if (!wasHeldBack) {
    stop = true;
    flood.join();
    FAIL() << "the client was never held back";
  }
  const double before = ProcessorSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the measured second, not a wait for anything
  const double used = ProcessorSeconds() - before;
  stop = true;
  flood.join();
  EXPECT_LT(used, 0.05) << "processor seconds in one second of flooding";
  // Only what the socket buffers hold got through; a worker that reads
  // would have taken gigabytes.
  EXPECT_LT(sent.load(), 16 * 1024 * 1024) << "the client was held back";

  log->LogText(4, "still served", 9);
  ASSERT_TRUE(DebugLogProbe::WaitUntilWritten(*log));
  close(flooder);
  EXPECT_TRUE(DebugLogProbe::WaitForMirrorState(*log, kText, 1)) << "the client's leaving is seen";
}

TEST(MirrorSettings, LoopbackOnPorts23And24UnlessTheEnvironmentSaysOtherwise) {
  using platform::ListenScope;
  const struct {
    const char* listen;  // nullptr: unset
    const char* textPort;
    const char* dataPort;
    ListenScope scope;
    std::uint16_t text, data;
  } cases[] = {
      {nullptr, nullptr, nullptr, ListenScope::Loopback, 23, 24},
      {"any", nullptr, nullptr, ListenScope::AnyInterface, 23, 24},
      {"yes", nullptr, nullptr, ListenScope::Loopback, 23, 24},  // only "any" opens them up
      {nullptr, "5000", "0", ListenScope::Loopback, 5000, 0},
      {nullptr, "70000", "x", ListenScope::Loopback, 23, 24},    // not a port: the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.listen ? c.listen : "-") + " " + (c.textPort ? c.textPort : "-"));
    std::vector<std::unique_ptr<logtest::ScopedEnv>> env;
    unsetenv("VELTRONA_LOG_LISTEN");
    unsetenv("VELTRONA_LOG_TEXT_PORT");
    unsetenv("VELTRONA_LOG_DATA_PORT");
    if (c.listen) env.push_back(std::make_unique<logtest::ScopedEnv>("VELTRONA_LOG_LISTEN", c.listen));
    if (c.textPort) env.push_back(std::make_unique<logtest::ScopedEnv>("VELTRONA_LOG_TEXT_PORT", c.textPort));
    if (c.dataPort) env.push_back(std::make_unique<logtest::ScopedEnv>("VELTRONA_LOG_DATA_PORT", c.dataPort));
    MirrorSettings settings = MirrorSettingsFromEnvironment();
    EXPECT_EQ(settings.scope, c.scope);
    EXPECT_EQ(settings.textPort, c.text);
    EXPECT_EQ(settings.dataPort, c.data);
  }
}

TEST(MirrorSettings, ListenersBindTheAddressTheirScopeNames) {
  const struct {
    platform::ListenScope scope;
    std::uint32_t address;
  } cases[] = {{platform::ListenScope::Loopback, INADDR_LOOPBACK}, {platform::ListenScope::AnyInterface, INADDR_ANY}};
  for (const auto& c : cases) {
    platform::SocketHandle listener = platform::kNoSocket;
    ASSERT_EQ(platform::ListenTcp(c.scope, 0, listener), 0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), c.address);
    platform::CloseSocket(listener);
  }
}
#endif  // _WIN32

}  // namespace

#include "app/multi_port_update.h"

#include "app/port_list.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// A terminal redrawn more often than this only flickers.
constexpr auto kShortestLookInterval = std::chrono::milliseconds(100);
// The seconds left change once a second; a look this often never misses one.
constexpr auto kLongestLookInterval = std::chrono::milliseconds(250);

// The ports' state, written by their threads and read by the main thread.
class PortBoard {
 public:
  explicit PortBoard(const std::vector<int>& ports) : views_(ports.size()) {
    for (std::size_t i = 0; i < ports.size(); ++i) views_[i].port = ports[i];
  }

  template <typename Change>
  void Update(std::size_t index, Change change) {
    {
      std::lock_guard lock(mutex_);
      change(views_[index]);
      ++generation_;
    }
    changed_.notify_all();
  }

  void Finish(std::size_t index, BatchOutcome outcome) {
    Update(index, [&](PortView& view) {
      view.phase = PortView::Phase::Finished;
      view.outcome = std::move(outcome);
      ++finishedPorts_;
    });
  }

  // The ports as they are once something changed, or after the longest
  // interval; never sooner than the shortest interval after the last look,
  // unless the last port has just ended.
  std::vector<PortView> Look(std::uint64_t& seen, Clock::time_point& lastLook) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, lastLook + kShortestLookInterval, [&] { return AllFinished(); });
    changed_.wait_until(lock, Clock::now() + kLongestLookInterval, [&] { return generation_ != seen; });
    seen = generation_;
    lastLook = Clock::now();
    return views_;
  }

 private:
  bool AllFinished() const { return finishedPorts_ == views_.size(); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PortView> views_;
  std::uint64_t generation_ = 0;
  std::size_t finishedPorts_ = 0;
};

// One port's observer: what BatchUpdate reports goes onto the board.
class PortProgress : public BatchObserver {
 public:
  PortProgress(PortBoard& board, std::size_t index) : board_(board), index_(index) {}
  void WaitingForBootloader(int secondsLeft) override {
    // Told before every attempt; only a new second is news for the board.
    if (secondsLeft == lastSecondsLeft_) return;
    lastSecondsLeft_ = secondsLeft;
    board_.Update(index_, [&](PortView& view) {
      // The wait goes on while the port is away; it still counts as away.
      if (view.phase != PortView::Phase::PortGone) view.phase = PortView::Phase::Waiting;
      view.secondsLeft = secondsLeft;
    });
  }
  void PortVanished(const std::string&, int secondsLeft) override {
    board_.Update(index_, [&](PortView& view) {
      view.phase = PortView::Phase::PortGone;
      view.secondsLeft = secondsLeft;
    });
  }
  void PortBack() override {
    board_.Update(index_, [&](PortView& view) { view.phase = PortView::Phase::Waiting; });
  }
  void Transferring(int percent) override {
    board_.Update(index_, [&](PortView& view) {
      view.phase = PortView::Phase::Transferring;
      view.percent = percent;
    });
  }

 private:
  PortBoard& board_;
  std::size_t index_;
  int lastSecondsLeft_ = -1;
};

}  // namespace

std::vector<PortView> UpdatePortsAtOnce(C_Debug_Log& log, const BatchParameters& parameters,
                                        const std::vector<int>& ports, const FixtureWatch& watch) {
  PortBoard board(ports);
  std::vector<std::thread> threads;
  threads.reserve(ports.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    try {
      threads.emplace_back([&, i] {
        PortProgress progress(board, i);
        BatchParameters own = parameters;
        own.port = ports[i];
        own.portText.clear();  // the list; this thread has one number
        board.Finish(i, BatchUpdate(log, own, &progress, PortTag(ports[i])));
      });
    } catch (const std::system_error& error) {
      BatchOutcome refused;
      refused.code = kBatchOtherFailure;
      refused.cause = "no thread could be started for " + PortTag(ports[i]) + ": " + error.what();
      refused.started = refused.ended = std::chrono::system_clock::now();
      board.Finish(i, std::move(refused));
    }
  }

  std::vector<bool> handedOn(ports.size(), false);
  std::uint64_t seen = 0;
  Clock::time_point lastLook = Clock::now() - kShortestLookInterval;
  std::vector<PortView> views;
  for (;;) {
    views = board.Look(seen, lastLook);
    if (watch.show) watch.show(views);
    std::size_t finished = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (views[i].phase != PortView::Phase::Finished) continue;
      ++finished;
      if (!handedOn[i] && watch.finished) watch.finished(views[i]);
      handedOn[i] = true;
    }
    if (finished == views.size()) break;
  }
  for (std::thread& thread : threads) thread.join();
  return views;
}

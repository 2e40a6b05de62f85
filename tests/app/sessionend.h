#pragma once
// The session's end (the desktop's log-out or shutdown sends SIGTERM; a closed terminal
// SIGHUP) reaching the program while it waits for another workstation: run in a child
// process with the program's signal handler and closing procedures, as the program runs.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include <QtCore/QThreadPool>

#include "app/shell/mainwin.h"
#include "app/shell/startup.h"
#include "classlib/appsvc/waithundredths.h"
#include "platform/gui/threads.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/table/otherwait.h"

namespace apptest {

// The exit code of a child that waited on for more than a second's rounds after the program
// had read the session's end.
inline constexpr int kWaitedOnAfterTheEnd = 7;
// The exit code of a child whose task threw.
inline constexpr int kThrew = 8;

enum class SessionEndsAt {
  WaitsFirstRounds,  // while the wait tries again, before its box
  TheWaitBox         // while the wait's box is on the screen
};

// Runs task in a child process that sends itself the signal while the task waits for
// another workstation. The child's exit code: the give-up's (1) when the wait gave up,
// kWaitedOnAfterTheEnd when it went on waiting, kThrew when the task threw, 0 when the task
// ended without a give-up, -1
// for a child ended by a signal. The wait's rounds run on the tests' virtual clock, so the
// box comes without three seconds of real time; every other box answers its default.
inline int sessionEndsInAWait(SessionEndsAt at, const std::function<void()>& task, int signal = SIGTERM) {
  // The painter's helper threads do not come along into the child: a pool that believes it
  // has them would wait for them there at the first large picture drawn. Ended here, the
  // child starts its own.
  QThreadPool::globalInstance()->waitForDone();
  const pid_t child = ::fork();
  if (child == 0) {
    kerno::setGiveUpEnd(nullptr);
    dorvanw::shell::closeOnSessionEnd();
    dorvanw::shell::endOnGiveUp();
    platform::setVirtualTime(true);
    static bool signalled = false;
    static int waitedSince = 0;  // hundredths waited after the end was read
    static int sig = 0;
    sig = signal;
    const auto send = [] {
      if (signalled) return;
      signalled = true;
      ::kill(::getpid(), sig);
    };
    vexa2::setWaitHook([at, send](int n) {
      if (kerno::sessionEnding()) {
        if ((waitedSince += n) > 100) ::_exit(kWaitedOnAfterTheEnd);
      } else if (at == SessionEndsAt::WaitsFirstRounds) {
        send();
      }
      platform::sleepHundredths(n);
    });
    struct AtTheBox : kerno::MessageBoxPresenter {
      SessionEndsAt at;
      std::function<void()> send;
      int show(const kerno::MessageBoxRequest& box) override {
        if (box.title != "Várakozás egy másik munkaállomásra") return box.defaultButton;
        if (at == SessionEndsAt::TheWaitBox) send();
        return kerno::runConfirmBox(box);
      }
    };
    auto boxes = std::make_shared<AtTheBox>();
    boxes->at = at;
    boxes->send = send;
    kerno::setMessageBoxPresenter(boxes);
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the task threw: %s\n", e.what());
      ::_exit(kThrew);
    } catch (...) {
      ::_exit(kThrew);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace apptest

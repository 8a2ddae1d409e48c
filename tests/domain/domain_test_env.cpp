/*
 * Sets up the shared environment for the domain tests. A global test environment starts the
 * toolkit in GUI mode and records whether a GUI came up. Helpers start worker tasks whose ends are
 * counted, report toolkit assertions, pump pending events until a condition holds or time runs
 * out, release devices, and collect thread events. Events queued to an EventCollector reach it
 * only while PumpUntil, or other code, processes pending events.
 */
#include "domain_test_env.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>

#include "common/task_thread.h"
#include "domain/domain_ib.h"
#include "domain/kind_obj.h"
#include "support/toolkit_assertions.h"
#include "support/toolkit_start.h"

namespace domain_test {

namespace {

// Set in SetUp and read by HaveGui; it stays false until the environment has run.
bool g_gui = false;
using testing_support::ToolkitAssertions;

class ToolkitEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        g_gui = testing_support::StartToolkit("domain_tests", testing_support::ToolkitMode::kGui);
    }
    void TearDown() override { testing_support::StopToolkit(); }
};

// Registering during static initialization lets gtest take ownership and run SetUp before any
// test.
[[maybe_unused]] const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment());

}  // namespace

bool HaveGui() {
    return g_gui;
}

namespace {
// The end callback of each task started through StartCountedTask increments this, so callers
// compare against a value read before starting.
std::atomic<int> g_tasksEnded{0};
void CountEnd(void*) {
    ++g_tasksEnded;
}
}  // namespace

void StartCountedTask(void* data, void (*run)(void*)) {
    TaskThread::Start(new TaskThread(data, run, nullptr, CountEnd));
}

int TasksEnded() {
    return g_tasksEnded.load();
}

int AssertionCount() {
    return ToolkitAssertions::Count();
}

std::string LastAssertion() {
    return ToolkitAssertions::Last();
}

bool PumpUntil(wxEvtHandler& /*handler*/, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    for (;;) {
        // The application dispatches the events queued to every handler, in queueing order.
        if (wxTheApp != nullptr) wxTheApp->ProcessPendingEvents();
        if (done()) return true;
        // Done is checked right after dispatch and before the deadline, so a condition met by the
        // last dispatch still returns true.
        if (std::chrono::steady_clock::now() > end) return false;
        wxMilliSleep(1);
    }
}

ReleaseDevices::~ReleaseDevices() {
    // The backup list head is read from the first device before the loop deletes the devices.
    BackupInfo* head = !devices_.empty() && devices_[0] != nullptr ? devices_[0]->backup : nullptr;
    for (Device*& device : devices_) TrackedDelete(__FILE__, __LINE__, device);
    if (withList_ && head != nullptr && DomainIB::GetService() != nullptr)
        DomainIB::GetService()->FreeBackupList(head);
}

EventCollector::EventCollector() {
    Bind(wxEVT_THREAD, &EventCollector::OnThread, this);
}

void EventCollector::OnThread(wxThreadEvent& event) {
    Received r{event.GetId(), event.GetInt(), nullptr, event.GetString(), wxThread::IsMain()};
    const int id = event.GetId();
    // Only kind ids and thumbnail batches carry a pointer payload; other events keep a null
    // pointer.
    if ((id >= 0 && id < int(kKindCount)) || id == ID_THUMBNAIL_BATCH)
        r.pointer = GetEventPointer<void>(event);
    events.push_back(r);
}

}  // namespace domain_test

// Where one process runs many cases (run_cases.sh sets RPG_CASE_LIMIT to the
// seconds each may take), a case that runs over its limit ends the process
// with its name, as ctest ends a process of one case that runs over; the
// cases after it then run in processes of their own (case_result.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// What the watching thread waits on. Never destroyed: the thread is never
// joined and waits on it until the process ends.
class Watch {
public:
    explicit Watch(int seconds) : m_limit(seconds) { std::thread([this] { Run(); }).detach(); }

    void Start(std::string name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_case = std::move(name);
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_running = true;
        m_changed.notify_all();
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_changed.notify_all();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_running) {
                m_changed.wait(lock);
            } else if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_running &&
                       std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "\n%s ran over its limit of %d s\n", m_case.c_str(),
                             static_cast<int>(m_limit.count()));
                std::fflush(stdout);
                _exit(124);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    std::string m_case;
    std::chrono::steady_clock::time_point m_deadline;
};

Watch* g_watch = nullptr;

class CaseLimit : public ::testing::EmptyTestEventListener {
public:
    explicit CaseLimit(int seconds) : m_seconds(seconds) {}

    void OnTestStart(const ::testing::TestInfo& info) override {
        if (!g_watch) g_watch = new Watch(m_seconds);
        g_watch->Start(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { g_watch->Stop(); }

private:
    const int m_seconds;
};

int LimitFromEnvironment() {
    const char* text = std::getenv("RPG_CASE_LIMIT");
    return text ? std::atoi(text) : 0;
}

[[maybe_unused]] const bool kRegistered = [] {
    const int seconds = LimitFromEnvironment();
    if (seconds > 0) ::testing::UnitTest::GetInstance()->listeners().Append(new CaseLimit(seconds));
    return true;
}();

}  // namespace

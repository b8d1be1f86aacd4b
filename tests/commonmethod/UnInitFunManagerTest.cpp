#include "CommonMethod/UnInitFunManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "keel/Clock.h"
#include "keel/LogCapture.h"
#include "keel/ThreadProbe.h"

namespace unit_stop {

std::vector<std::string> g_calls;
Keel::ScopedTestClock* g_clock = nullptr;
int g_slowMs = 0;

// A service whose stop takes g_slowMs milliseconds of the test clock.
class Service {
public:
    explicit Service(std::string name) : name_(std::move(name)) {}
    void stop()
    {
        g_calls.push_back(name_);
        g_clock->advance(g_slowMs);
    }

private:
    std::string name_;
};

class Derived : public Service {
public:
    using Service::Service;
};

void stopPlain()
{
    g_calls.push_back("plain");
}

class UnInitFunManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_clock = &clock_;
        g_slowMs = 0;
    }
    void TearDown() override { g_clock = nullptr; }

    Keel::ScopedTestClock clock_;
    comm_method::CUnInitFunManager registry_;
};

TEST_F(UnInitFunManager, RunsTheStopFunctionsLastRegisteredFirstEachTimeAsked)
{
    Service a("A");
    Service c("C");
    registry_.addUnInitFun(&Service::stop, &a);
    registry_.addUnInitFun(&stopPlain);
    registry_.addUnInitFun(&Service::stop, &c);

    registry_.UnintAll();
    registry_.UnintAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"C", "plain", "A", "C", "plain", "A"}));
}

TEST_F(UnInitFunManager, ReportsAStopFunctionThatTakesMoreThanFiftyMilliseconds)
{
    struct Row {
        const char* name;
        int elapsedMs;
        bool reported;
    };
    const Row rows[] = {
        {"quick", 0, false},
        {"exactly 50 ms", 50, false},
        {"51 ms", 51, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        comm_method::CUnInitFunManager registry;
        Derived slow("slow");
        registry.addUnInitFun(&stopPlain);
        registry.addUnInitFun(&Service::stop, &slow);
        registry.addUnInitFun(&stopPlain);

        Keel::LogCapture capture;
        g_slowMs = row.elapsedMs;
        registry.UnintAll();
        const std::string line = "the unit too slow, the fun is void (unit_stop::Service::*)(), time is " +
                                 std::to_string(row.elapsedMs) + ", index is 1.";
        EXPECT_EQ(capture.has(Keel::LogLevel::Warn, line), row.reported);
        EXPECT_EQ(capture.records().size(), row.reported ? 1u : 0u);
    }
}

TEST_F(UnInitFunManager, NamesAStopFunctionByTheClassItIsRegisteredWith)
{
    struct Row {
        const char* name;
        void (*registerIt)(comm_method::CUnInitFunManager&, Derived&);
        const char* logged;
    };
    const Row rows[] = {
        {"declaring class, reached through a derived object",
         [](comm_method::CUnInitFunManager& r, Derived& d) { r.addUnInitFun(&Derived::stop, &d); },
         "void (unit_stop::Service::*)()"},
        {"derived class given explicitly",
         [](comm_method::CUnInitFunManager& r, Derived& d) { r.addUnInitFun<Derived>(&Derived::stop, &d); },
         "void (unit_stop::Derived::*)()"},
    };
    g_slowMs = 51;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        comm_method::CUnInitFunManager registry;
        Derived service("service");
        row.registerIt(registry, service);
        Keel::LogCapture capture;
        registry.UnintAll();
        EXPECT_TRUE(capture.has(Keel::LogLevel::Warn, std::string("the unit too slow, the fun is ") + row.logged +
                                                          ", time is 51, index is 0."));
    }
}

// Parks its queue's thread until opened.
class ParkedTask : public comm_method::CInnerTask {
public:
    explicit ParkedTask(probe::Gate& gate) : CInnerTask(1, false, "parked"), gate_(gate) {}
    void Exec() override { gate_.pass(); }

private:
    probe::Gate& gate_;
};

// Queued behind a ParkedTask of the same key; the stop deletes it unrun, which takes 51 ms of
// the test clock and lets the parked task go.
class DroppedTask : public comm_method::CInnerTask {
public:
    explicit DroppedTask(probe::Gate& gate) : CInnerTask(1, false, "parked"), gate_(gate) {}
    ~DroppedTask() override
    {
        g_clock->advance(51);
        gate_.open();
    }
    void Exec() override {}

private:
    probe::Gate& gate_;
};

class UnInitFunManagerConcurrency : public UnInitFunManager {
};

TEST_F(UnInitFunManagerConcurrency, NamesTheStealPoolsStopByTheModelClassNotTheSingletonClass)
{
    comm_method::CThreadPoolForInnerTask pool;
    pool.start(1);
    probe::Gate gate;
    pool.post(new ParkedTask(gate));
    ASSERT_TRUE(gate.awaitArrivals(1));
    pool.post(new DroppedTask(gate));
    registry_.addUnInitFun(&comm_method::CThreadPoolForInnerTask::stop, &pool);

    Keel::LogCapture capture;
    registry_.UnintAll();
    EXPECT_TRUE(capture.has(Keel::LogLevel::Warn,
                            "the unit too slow, the fun is void (comm_method::CThreadPoolStealModel::*)(), "
                            "time is 51, index is 0."));
}

TEST_F(UnInitFunManager, AnEmptyRegistryRunsNothingAndLogsNothing)
{
    Keel::LogCapture capture;
    registry_.UnintAll();
    EXPECT_TRUE(capture.records().empty());
}

}  // namespace unit_stop

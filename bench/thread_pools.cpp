// Tasks per second through each pool with trivial tasks, against a bare std::thread draining a
// mutex-and-condition queue in the same run. Each iteration posts a batch of heap-allocated
// tasks from the benchmark thread and waits until all have run and been deleted; the figure is
// items_per_second of each pool over that of BareThreadQueue.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/InnerTask.h"
#include "CommonMethod/NetTask.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"

namespace {

constexpr int kBatch = 1000;

std::atomic<int> g_done{0};

void awaitBatch(int expected)
{
    while (g_done.load(std::memory_order_acquire) < expected) {
        std::this_thread::yield();
    }
}

// The baseline: one thread, one locked queue of virtual tasks, nothing else.
class BareThreadQueue {
public:
    struct Task {
        virtual ~Task() = default;
        virtual void run() { g_done.fetch_add(1, std::memory_order_release); }
    };

    BareThreadQueue() : thread_([this] { drain(); }) {}
    ~BareThreadQueue()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void post(Task* task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(task);
        }
        wake_.notify_one();
    }

private:
    void drain()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            Task* task = queue_.front();
            queue_.pop_front();
            lock.unlock();
            task->run();
            delete task;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task*> queue_;
    bool stop_ = false;
    std::thread thread_;
};

struct TrivialInnerTask : comm_method::CInnerTask {
    void Exec() override { g_done.fetch_add(1, std::memory_order_release); }
};

struct TrivialNetTask : comm_method::CNetTask {
    explicit TrivialNetTask(const std::string& name) : CNetTask(name) {}
    void Exec() override { g_done.fetch_add(1, std::memory_order_release); }
};

void BareThreadQueueBench(benchmark::State& state)
{
    BareThreadQueue queue;
    g_done = 0;
    int expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            queue.post(new BareThreadQueue::Task);
        }
        expected += kBatch;
        awaitBatch(expected);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BareThreadQueueBench)->Name("BareThreadQueue")->UseRealTime();

// One task class: one queue with one thread, as the IPC method calls run; 8 surplus threads as
// the service starts it.
void StealPool(benchmark::State& state)
{
    comm_method::CThreadPoolStealModel pool;
    pool.start(8);
    g_done = 0;
    int expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            pool.post(new TrivialInnerTask);
        }
        expected += kBatch;
        awaitBatch(expected);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    pool.stop();
}
BENCHMARK(StealPool)->UseRealTime();

// 8 workers as the service starts it; names spread over 16 URLs so that the exclusive group is
// used as well as the shared one.
void DelegatePool(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) {
        names.push_back("/Orbit/v1/visitorManagement/route" + std::to_string(i) + "POST");
    }
    comm_method::CThreadPoolDelegateModel pool;
    pool.start(8, 0, 0);
    g_done = 0;
    int expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            pool.post(new TrivialNetTask(names[i % names.size()]));
        }
        expected += kBatch;
        awaitBatch(expected);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    pool.stop();
}
BENCHMARK(DelegatePool)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

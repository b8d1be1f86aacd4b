// A batch of trivial tasks through each pool, against two bare references in the same run. Each
// iteration posts a batch of heap-allocated tasks from the benchmark thread and waits until all
// have run and been deleted. The references (bench/Figures.h):
// - BareHandOver/8: 8 bare threads, as many as the pools run tasks on, each task of the batch
//   handed to one that is idle, as the pools hand each task to an idle worker; a thread that has run
//   its task polls a few rounds for its next before it sleeps, as the pools' threads do, so that a
//   batch handed over quickly wakes few threads; the batch posted whole and waited for once, as the
//   pools get it. What a pool adds to that hand-over is its own cost;
// - BareThreadQueue/1: one bare thread draining a mutex-and-condition queue, pinned with the
//   benchmark thread to one processor, so that it drains the whole batch in turns with no
//   hand-over per task: what the queue alone costs. The delegate pool's goal (at most 2) is against
//   this one.
// BareThreadsQueue/8 is the same queue drained by 8 threads, as many as the pools run tasks on,
// for scale. The benchmark thread waits for the batch blocked, not polling, so that it takes no
// processor from the threads it measures.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommonMethod/InnerTask.h"
#include "Figures.h"
#include "CommonMethod/NetTask.h"
#include "CommonMethod/ThreadPoolForInnerTask.h"
#include "CommonMethod/ThreadPoolForNetTask.h"

namespace {

constexpr int kBatch = 1000;

std::atomic<int> g_done{0};
std::atomic<int> g_expected{0};
std::mutex g_batchMutex;
std::condition_variable g_batchDone;

// Every task's work: counts itself, and the last of a batch wakes the benchmark thread.
void taskDone()
{
    if (g_done.fetch_add(1, std::memory_order_acq_rel) + 1 == g_expected.load(std::memory_order_acquire)) {
        { std::lock_guard<std::mutex> lock(g_batchMutex); }
        g_batchDone.notify_one();
    }
}

void startCounting()
{
    g_done = 0;
    g_expected = 0;
}

// Call before posting the batch that brings the count to `expected`.
void expectBatch(int expected)
{
    g_expected.store(expected, std::memory_order_release);
}

void awaitBatch(int expected)
{
    std::unique_lock<std::mutex> lock(g_batchMutex);
    g_batchDone.wait(lock, [expected] { return g_done.load(std::memory_order_acquire) >= expected; });
}

// The baseline: threads draining one locked queue of virtual tasks, nothing else.
class BareThreadQueue {
public:
    struct Task {
        virtual ~Task() = default;
        virtual void run() { taskDone(); }
    };

    explicit BareThreadQueue(int threads, const cpu_set_t* cpus = nullptr)
    {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { drain(); });
            if (cpus != nullptr) {
                ::pthread_setaffinity_np(threads_.back().native_handle(), sizeof(cpu_set_t), cpus);
            }
        }
    }
    ~BareThreadQueue()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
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
    std::vector<std::thread> threads_;
};

struct TrivialInnerTask : comm_method::CInnerTask {
    void Exec() override { taskDone(); }
};

struct TrivialNetTask : comm_method::CNetTask {
    explicit TrivialNetTask(const std::string& name) : CNetTask(name) {}
    void Exec() override { taskDone(); }
};

// state.range(0) threads: 1, the goal's reference; 8, as many threads as the pools run tasks on.
// With one thread, it and the benchmark thread are pinned to the processor the benchmark thread
// is on, so that they take turns: the thread drains what the benchmark thread has posted whenever
// that one waits. Left free, the two run either side by side (every post wakes the thread) or in
// turns, as the scheduler places them, and the rate swung sixteenfold between repetitions.
void BareThreadQueueBench(benchmark::State& state)
{
    const bool pinned = state.range(0) == 1;
    cpu_set_t saved;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    if (pinned) {
        ::pthread_getaffinity_np(::pthread_self(), sizeof saved, &saved);
        ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
    }
    BareThreadQueue queue(static_cast<int>(state.range(0)), pinned ? &one : nullptr);
    startCounting();
    int expected = 0;
    for (auto _ : state) {
        benchfigures::slowReference();
        expectBatch(expected + kBatch);
        for (int i = 0; i < kBatch; ++i) {
            queue.post(new BareThreadQueue::Task);
        }
        expected += kBatch;
        awaitBatch(expected);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (pinned) {
        ::pthread_setaffinity_np(::pthread_self(), sizeof saved, &saved);
    }
}
BENCHMARK(BareThreadQueueBench)->Name("BareThreadQueue")->Arg(1)->UseRealTime();
BENCHMARK(BareThreadQueueBench)->Name("BareThreadsQueue")->Arg(8)->UseRealTime();

// A processor pause, then giving the processor away: the pools' polling rounds (a thread of the
// delegate pool polls 16 rounds with a pause and 48 yielding before it blocks).
constexpr int kBusyRounds = 16;
constexpr int kPollRounds = 64;

template <class Done>
bool pollUntil(Done&& done)
{
    for (int round = 0; round < kPollRounds; ++round) {
        if (done()) {
            return true;
        }
        if (round < kBusyRounds) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#else
            std::this_thread::yield();
#endif
        } else {
            std::this_thread::yield();
        }
    }
    return done();
}

// Bare threads handed one task at a time, as the pools hand theirs: the poster gives each task of
// the batch to a thread that is idle (a slot of its own), waiting for one to become idle only when
// none is, and goes on with the next task without waiting for it to run. A thread that has run its
// task polls for its next a few rounds before it sleeps, and so does the poster waiting for an idle
// thread, as the pools' threads do: a task handed over while its thread still polls wakes no one.
class BareHandOver {
public:
    explicit BareHandOver(int threads) : workers_(static_cast<size_t>(threads))
    {
        for (Worker& worker : workers_) {
            threads_.emplace_back([this, &worker] { serve(worker); });
        }
    }
    ~BareHandOver()
    {
        stop_ = true;
        for (Worker& worker : workers_) {
            { std::lock_guard<std::mutex> lock(mutex_); }
            worker.handed.notify_one();
        }
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    void post(BareThreadQueue::Task* task)
    {
        Worker* worker = nullptr;
        while (worker == nullptr) {
            if (!pollUntil([this] { return idleCount_.load(std::memory_order_acquire) > 0; })) {
                std::unique_lock<std::mutex> lock(mutex_);
                idleChanged_.wait(lock, [this] { return !idle_.empty(); });
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (!idle_.empty()) {
                worker = idle_.back();
                idle_.pop_back();
                idleCount_.store(static_cast<int>(idle_.size()), std::memory_order_release);
                worker->task.store(task, std::memory_order_release);
            }
        }
        worker->handed.notify_one();
    }

private:
    struct Worker {
        std::condition_variable handed;
        std::atomic<BareThreadQueue::Task*> task{nullptr};
    };

    void serve(Worker& worker)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                idle_.push_back(&worker);
                idleCount_.store(static_cast<int>(idle_.size()), std::memory_order_release);
            }
            idleChanged_.notify_one();
            const auto handed = [&] { return stop_.load() || worker.task.load(std::memory_order_acquire) != nullptr; };
            if (!pollUntil(handed)) {
                std::unique_lock<std::mutex> lock(mutex_);
                worker.handed.wait(lock, handed);
            }
            BareThreadQueue::Task* task = worker.task.exchange(nullptr, std::memory_order_acq_rel);
            if (task == nullptr) {
                return;
            }
            task->run();
            delete task;
        }
    }

    std::mutex mutex_;
    std::condition_variable idleChanged_;
    std::vector<Worker*> idle_;  // guarded by mutex_
    std::atomic<int> idleCount_{0};
    std::vector<Worker> workers_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// As many threads as the pools run tasks on, the batch posted whole and waited for once, as the
// pools' benchmarks do.
void BareHandOverBench(benchmark::State& state)
{
    BareHandOver threads(static_cast<int>(state.range(0)));
    startCounting();
    int expected = 0;
    for (auto _ : state) {
        expectBatch(expected + kBatch);
        for (int i = 0; i < kBatch; ++i) {
            benchfigures::slowReference();
            threads.post(new BareThreadQueue::Task);
        }
        expected += kBatch;
        awaitBatch(expected);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BareHandOverBench)->Name("BareHandOver")->Arg(8)->UseRealTime();

// One task class: one queue with one thread, as the IPC method calls run; 8 surplus threads as
// the service starts it.
void StealPool(benchmark::State& state)
{
    comm_method::CThreadPoolStealModel pool;
    pool.start(8);
    startCounting();
    int expected = 0;
    for (auto _ : state) {
        expectBatch(expected + kBatch);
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
    startCounting();
    int expected = 0;
    for (auto _ : state) {
        expectBatch(expected + kBatch);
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

// A batch of 1000 trivial tasks takes the pinned bare queue 69.5 us (the median; some 0.07 us a
// task, drained in turns), and the 8 bare threads handed a task each 2.2 ms (some 2 us a task; 1.6
// to 2.8 ms from run to run): own runs pinned to two cores at load 6 to 11, no quiet figure was
// taken.
int main(int argc, char** argv)
{
    const benchfigures::Reference handOver{{"BareHandOver/8", ""}, 2220};
    const benchfigures::Reference queue{{"BareThreadQueue/1", ""}, 69.5};
    return benchfigures::run(
        argc, argv,
        {benchfigures::ratio("steal pool / a bare hand-over per task", {"StealPool", ""}, {handOver}),
         benchfigures::ratio("delegate pool / a bare hand-over per task", {"DelegatePool", ""}, {handOver}),
         benchfigures::ratio("steal pool / one pinned thread draining the batch in turns", {"StealPool", ""}, {queue}),
         benchfigures::ratio("delegate pool / one pinned thread draining the batch in turns", {"DelegatePool", ""},
                             {queue}, 2)});
}

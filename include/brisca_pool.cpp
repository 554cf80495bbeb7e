// libbrisca's thread pools: threads started once that run a batch's frames
// step after step. Starting threads for every step costs more than a short
// step itself (an agent steps 64 consoles by a few frames), and consoles
// handed to any thread at random move their memory between cores' caches;
// here each thread starts on a block of its own (the same one each step) and
// takes from the others' blocks only when its own is done.
#pragma GCC visibility push(default)
#include "include/brisca.h"
#pragma GCC visibility pop

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRISCA_PAUSE() _mm_pause()
#else
#define BRISCA_PAUSE() ((void)0)
#endif

namespace {

// How long a thread waits on the spot before it sleeps: longer than a
// caller takes between two steps and than the threads of one step finish
// apart. Waking a sleeping thread costs a system call and, on a virtual
// machine, tens of microseconds before its processor runs again.
constexpr auto SpinTime = std::chrono::microseconds(200);

// Waits until `value` differs from `old`: on the spot for SpinTime, then
// asleep.
template <typename T>
T WaitWhileEqual(const std::atomic<T>& value, T old) {
    T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    const auto until = std::chrono::steady_clock::now() + SpinTime;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            BRISCA_PAUSE();
            if ((now = value.load(std::memory_order_acquire)) != old) return now;
        }
        if (std::chrono::steady_clock::now() >= until) break;
    }
    while ((now = value.load(std::memory_order_acquire)) == old) value.wait(old, std::memory_order_acquire);
    return now;
}

// One thread's block of consoles; padded so that the counters the threads
// take from are not in one cache line.
struct alignas(64) Block {
    std::atomic<int> next{0};
    int end = 0;
};

}  // namespace

struct brisca_pool {
    std::vector<std::thread> workers;
    std::unique_ptr<Block[]> blocks;
    int shares = 1;  // the workers and the calling thread

    // The step being run, set before `generation` moves on.
    brisca_console* const* consoles = nullptr;
    int frames = 0;
    bool render = false, sound = false;

    std::atomic<unsigned> generation{0};  // one more for every step; workers wait on it
    std::atomic<int> busy{0};             // workers still running this step
    bool stopping = false;

    // Share k's own block first, then the other blocks in turn.
    void RunShare(int k) {
        for (int j = 0; j < shares; ++j) {
            Block& b = blocks[(k + j) % shares];
            for (int i; (i = b.next.fetch_add(1, std::memory_order_relaxed)) < b.end;)
                brisca_run(consoles[i], frames, render, sound);
        }
    }

    void Work(int k) {
        unsigned seen = 0;
        for (;;) {
            seen = WaitWhileEqual(generation, seen);
            if (stopping) return;
            RunShare(k);
            if (busy.fetch_sub(1, std::memory_order_acq_rel) == 1) busy.notify_one();
        }
    }

    void Stop() {
        stopping = true;
        generation.fetch_add(1, std::memory_order_release);
        generation.notify_all();
        for (std::thread& w : workers) w.join();
        workers.clear();
    }
};

brisca_pool* brisca_pool_open(int threads) {
    auto* p = new (std::nothrow) brisca_pool;
    if (!p) return nullptr;
    try {
        const int wanted = std::clamp(threads, 1, 1024);
        p->blocks = std::make_unique<Block[]>(static_cast<size_t>(wanted));
        p->workers.reserve(static_cast<size_t>(wanted - 1));
        for (int k = 1; k < wanted; ++k) p->workers.emplace_back([p, k] { p->Work(k); });
    } catch (const std::exception&) {
        // Fewer threads than asked: the ones that started share the work.
        if (!p->blocks) {
            delete p;
            return nullptr;
        }
    }
    p->shares = static_cast<int>(p->workers.size()) + 1;
    return p;
}

void brisca_pool_close(brisca_pool* p) {
    if (!p) return;
    p->Stop();
    delete p;
}

int brisca_pool_threads(const brisca_pool* p) { return p ? p->shares : 0; }

void brisca_pool_run(brisca_pool* p, brisca_console* const* consoles, int count, int frames, const uint8_t* buttons,
                     int render, int sound) {
    if (!p || !consoles || count <= 0) return;
    if (buttons)
        for (int i = 0; i < count; ++i) brisca_set_buttons(consoles[i], buttons[2 * i], buttons[2 * i + 1]);
    if (p->shares == 1 || count == 1) {
        for (int i = 0; i < count; ++i) brisca_run(consoles[i], frames, render, sound);
        return;
    }
    // Equal blocks in console order: console i runs on the same thread
    // every step unless another thread runs out of its own first.
    const int shares = p->shares;
    for (int k = 0; k < shares; ++k) {
        p->blocks[k].next.store(static_cast<int>(static_cast<long>(count) * k / shares), std::memory_order_relaxed);
        p->blocks[k].end = static_cast<int>(static_cast<long>(count) * (k + 1) / shares);
    }
    p->consoles = consoles;
    p->frames = frames;
    p->render = render != 0;
    p->sound = sound != 0;
    p->busy.store(shares - 1, std::memory_order_relaxed);
    p->generation.fetch_add(1, std::memory_order_release);
    p->generation.notify_all();
    p->RunShare(0);
    for (int left = p->busy.load(std::memory_order_acquire); left != 0;) left = WaitWhileEqual(p->busy, left);
}

void brisca_run_batch(brisca_console* const* consoles, int count, int frames, const uint8_t* buttons, int threads,
                      int render, int sound) {
    if (!consoles || count <= 0) return;
    if (threads <= 1 || count == 1) {
        if (buttons)
            for (int i = 0; i < count; ++i) brisca_set_buttons(consoles[i], buttons[2 * i], buttons[2 * i + 1]);
        for (int i = 0; i < count; ++i) brisca_run(consoles[i], frames, render, sound);
        return;
    }
    brisca_pool* p = brisca_pool_open(std::min(threads, count));
    if (!p) {
        brisca_run_batch(consoles, count, frames, buttons, 1, render, sound);
        return;
    }
    brisca_pool_run(p, consoles, count, frames, buttons, render, sound);
    brisca_pool_close(p);
}

#pragma once
// Long work on the window thread, cut into slices: the caller calls step() as it goes, and every
// slice (a few tens of milliseconds) the event loop runs once, so windows repaint, timers fire and
// the bus is served. The user's own input waits until the work is over: a click on the window whose
// data is being worked on must not change it half way. The busy state (a window's busy pointer)
// is on for the work's life.

#include <QElapsedTimer>

#include <functional>

namespace services {

class SlicedWork {
public:
    // progress (may be empty) hears the share done, 0-100, at most once a slice and when it changes;
    // busy (may be empty) hears true at the start and false at the end, however the work ends.
    explicit SlicedWork(std::function<void(int percent)> progress = {}, int sliceMs = defaultSliceMs,
                        std::function<void(bool busy)> busy = {});
    ~SlicedWork();
    SlicedWork(const SlicedWork&) = delete;
    SlicedWork& operator=(const SlicedWork&) = delete;

    static constexpr int defaultSliceMs = 50;

    // Cheap enough to call once per item: the clock is read only every few calls.
    void step() {
        if (++m_calls % checkEvery == 0 && m_slice.elapsed() >= m_sliceMs)
            yield();
    }
    // The same, with the work's progress as done of total.
    void step(qint64 done, qint64 total) {
        if (++m_calls % checkEvery == 0 && m_slice.elapsed() >= m_sliceMs)
            yield(done, total);
    }
    // Lets events run now, whatever the time.
    void yield();
    void yield(qint64 done, qint64 total);

    // How many times events were let run: tests see the work was sliced without timing it.
    qint64 yields() const { return m_yields; }

private:
    static constexpr quint32 checkEvery = 64;

    std::function<void(bool)> m_busy;
    std::function<void(int)> m_progress;
    int m_sliceMs;
    int m_lastPercent = -1;
    quint32 m_calls = 0;
    qint64 m_yields = 0;
    QElapsedTimer m_slice;
};

} // namespace services

/*
 * Calls the busy callback around the work's life. Each time a slice ends, it runs pending events
 * except user input and restarts the slice clock.
 */
#include "slicedwork.h"

#include <QCoreApplication>

#include <algorithm>

namespace services {

SlicedWork::SlicedWork(std::function<void(int percent)> progress, int sliceMs,
                       std::function<void(bool busy)> busy)
    : m_busy(std::move(busy))
    , m_progress(std::move(progress))
    , m_sliceMs(sliceMs) {
    if (m_busy)
        m_busy(true);
    m_slice.start();
}

SlicedWork::~SlicedWork() {
    if (m_busy)
        m_busy(false);
}

void SlicedWork::yield() {
    ++m_yields;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restarting after the events ran keeps their time out of the next slice.
    m_slice.restart();
}

void SlicedWork::yield(qint64 done, qint64 total) {
    // For example, 1 of 3 gives 33, and a total of 0 gives 100.
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 100;
    if (m_progress && percent != m_lastPercent) {
        m_lastPercent = percent;
        m_progress(percent);
    }
    yield();
}

} // namespace services

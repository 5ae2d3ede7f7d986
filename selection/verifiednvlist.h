#pragma once
// lstVerifiedNVs: the sorted list box of chosen NV paths. Entries change only through
// addVerifiedNV / removeVerifiedNV / clear(), which keep the rows in the order of VerifiedPaths
// (case-insensitive, ties by exact text) and never hold the same path twice; the QListWidget
// API is for reading and selecting only. Long paths are elided in the middle, so that the NV name
// at their end stays in sight.

#include <QListWidget>

#include "verifiedpaths.h"

class VerifiedNvList : public QListWidget, public VerifiedNvTarget {
    Q_OBJECT
public:
    explicit VerifiedNvList(QWidget* parent = nullptr);
    ~VerifiedNvList() override;

    void addVerifiedNV(const QString& path) override;
    void removeVerifiedNV(const QString& path) override;
    // One tick's paths: rows go in and out in runs of neighbours, not one by one.
    void addVerifiedNVs(const QStringList& paths) override;
    void removeVerifiedNVs(const QStringList& paths) override;
    QStringList paths() const { return m_paths.paths(); }

protected:
    // The whole path of the entry under the pointer, also when the row shows it elided.
    bool viewportEvent(QEvent* event) override;

private:
    VerifiedPaths m_paths;
};

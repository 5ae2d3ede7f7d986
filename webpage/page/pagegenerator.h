#pragma once
// The HTML page for the verified NVs, without any window: one lookup per NV, kept as compact
// records from which the page's lines and bytes are made when asked for. A page of a whole field-bus
// domain is gigabytes as text but a few hundred megabytes as records, so the text never exists whole
// unless a caller asks for it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "nvtaginfo.h"

namespace webpage {

struct PageOptions {
    bool formatted = true; // optWebPageType(1)
    bool elsewhere = true; // optNVLocation(1)
};

// The NV paths a page is made of, by index in list order.
class NvPaths {
public:
    virtual ~NvPaths() = default;
    virtual qsizetype size() const = 0;
    virtual QString at(qsizetype index) const = 0;
};

// The paths of a list held as it is (the wizard's verified list shares its strings).
class ListedPaths : public NvPaths {
public:
    explicit ListedPaths(QStringList paths)
        : m_paths(std::move(paths)) {}
    qsizetype size() const override { return m_paths.size(); }
    QString at(qsizetype index) const override { return m_paths.at(index); }

private:
    QStringList m_paths;
};

using NvLookup = std::function<NvTagInfo(const QString& nvPath)>;
// The four bars of the wizard's creation page, one per pass.
enum class GenerationBar { GetNvInfo, InputNVs, OutputNVs, BuildingStrings };
using BarSetter = std::function<void(GenerationBar bar, int value)>;
// Called once per NV in every pass; the wizard lets its event loop run from it now and then.
using WorkStep = std::function<void()>;

// Receives a page's bytes in pieces, in order; false ends the writing.
using PageWrite = std::function<bool(QByteArrayView piece)>;

class CompactPage {
public:
    CompactPage() = default; // a page of no lines

    // Makes the page of paths (at least one). lookup is called exactly once per path, in list
    // order; any exception it throws passes through. bars hears the four progress bars as each NV
    // passes; step is called once per NV in each pass. bars and step may be empty. A page made
    // only to be written out is not measured (measured false): its textLength() and longestLines()
    // are then 0 and empty, and the strings bar is not set.
    static CompactPage generate(std::shared_ptr<const NvPaths> paths, const PageOptions& options,
                                const NvLookup& lookup, const BarSetter& bars = {}, const WorkStep& step = {},
                                bool measured = true);
    static CompactPage generate(const QStringList& paths, const PageOptions& options, const NvLookup& lookup,
                                const BarSetter& bars = {}, const WorkStep& step = {});

    const PageOptions& options() const { return m_options; }
    qsizetype nvCount() const { return m_paths ? m_paths->size() : 0; }
    QString nvPath(qsizetype index) const { return m_paths->at(index); }

    qsizetype lineCount() const;
    // The line with its leading tabs, without line end.
    QString line(qsizetype index) const;
    // The NV whose row holds the line, -1 for the page's fixed lines.
    qsizetype lineOwner(qsizetype index) const;
    // The line's length with every tab counted as tabColumns characters, without making it.
    qsizetype lineColumns(qsizetype index, int tabColumns) const;
    // The lines of most columns at 4 columns a tab, most first (at most 32): in a proportional font
    // the widest line on screen is among them.
    const std::vector<qsizetype>& longestLines() const { return m_longest; }

    // A raw page has no line end after its last line.
    bool endsWithLineEnd() const { return m_options.formatted; }
    // Whether every text of the page fits ISO-8859-1, the character set it is written in.
    bool isLatin1() const { return m_latin1; }
    // The length of text() in characters.
    qsizetype textLength() const { return m_textLength; }
    // The lines joined by CR LF (and one after the last on a formatted page).
    QString text() const;

    // The page's ISO-8859-1 bytes (only for an isLatin1() page), with every form target replaced by
    // fileTitle when one is given, in pieces of about pieceSize. step (may be empty) hears the
    // bytes made so far after each row. False when write refused a piece.
    bool writeBytes(const PageWrite& write, const QString* fileTitle = nullptr,
                    const std::function<void(qint64 written)>& step = {}, qsizetype pieceSize = 1 << 20) const;

private:
    struct Records;
    template <typename Unit>
    friend struct RowWriter;

    std::shared_ptr<const NvPaths> m_paths;
    PageOptions m_options;
    // Shared: a page handed to the clipboard outlives the window's next page.
    std::shared_ptr<const Records> m_records;
    bool m_latin1 = true;
    qsizetype m_textLength = 0;
    std::vector<qsizetype> m_longest;
};

// A failure of the generation: its message is shown as it stands. A site server's lost connection
// is routine (the next question connects again), so it is told apart from the failures that end
// the program.
struct GenerationFailure {
    QString message; // "Error in generateHTML(): ..." or "Error in generateHTML().getNvInfo(): ..."
    bool connectionLost = false;
    QString reason; // the object server's description alone
};

// The three fixed blocks of the formatted page.
const QStringList& htmlHeader1();
const QStringList& htmlHeader2();
const QStringList& htmlTailer();

inline constexpr const char* formTarget = "your_webpage_here.html";

} // namespace webpage

#pragma once
// The HTML page for the verified NVs, without any window: the lookup pass, the input and output
// passes and the assembly, reporting the four progress bars through callbacks.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "nvtaginfo.h"
#include "outputwindowhost.h"

namespace webpage {

struct PageOptions {
    bool formatted = true; // optWebPageType(1)
    bool elsewhere = true; // optNVLocation(1)
};

struct GeneratedPage {
    QStringList lines; // every line of the page in order, with its leading tabs, without line end
    bool endsWithLineEnd = true; // a raw page has no line end after its last line
    QStringList nvPaths;         // the verified NVs the page was made from, in list order
    std::vector<int> lineOwners; // per line: the index of the NV whose row holds it, -1 for fixed lines

    // The lines joined by CR LF. Made when asked for, not kept: for a whole domain it is gigabytes.
    QString pageText() const;
};

using NvLookup = std::function<NvTagInfo(const QString& nvPath)>;
using BarSetter = std::function<void(OutputWindowHost::GenerationBar bar, int value)>;
using EventPump = std::function<void()>;

// Builds the page from the verified list (at least one entry). lookup is called once per entry in
// list order; any exception it throws passes through. pump runs once per NV in each of the input
// and output passes. bars and pump may be empty.
GeneratedPage generatePage(const QStringList& verifiedNVs, const PageOptions& options, const NvLookup& lookup,
                           const BarSetter& bars = {}, const EventPump& pump = {});

// Receives a page's lines in order, without line ends; owner is the index of the NV whose row holds
// the line, -1 for the page's fixed lines.
using LineSink = std::function<void(const QString& line, int owner)>;

// The page of generatePage, made for writing out as it goes: a page of a whole network's NVs is
// far larger than its records, so neither its lines nor its records are kept. The constructor
// looks every NV up once in list order (any exception of lookup passes through, before any line is
// made); writeLines looks each one up again as its row is made, so lookup must give the same answer
// every time for the same path.
class PageStream {
public:
    PageStream(QStringList verifiedNVs, const PageOptions& options, NvLookup lookup);

    // Whether every text of every record fits ISO-8859-1, the character set the page is written in:
    // the page's own lines always do, so then no line needs to be checked.
    bool isLatin1() const { return m_latin1; }
    const PageOptions& options() const { return m_options; }
    const QStringList& nvPaths() const { return m_paths; }
    void writeLines(const LineSink& sink) const;

private:
    QStringList m_paths;
    PageOptions m_options;
    NvLookup m_lookup;
    std::vector<bool> m_inInput;
    bool m_latin1 = true;
};

// A failure that ends the program: its message is shown as it stands.
struct GenerationFailure {
    QString message; // "Error in generateHTML(): ..." or "Error in generateHTML().getNvInfo(): ..."
};

// The whole generation against the object server, as the wizard runs it: reads the options and the
// verified list from host anew, fetches the "ALL" subsystem of the network in use, looks every NV
// up with the generator's lookup. Throws GenerationFailure.
GeneratedPage generateFromHost(OutputWindowHost& host);
// The same generation, made as a stream. Throws GenerationFailure.
PageStream streamFromHost(OutputWindowHost& host);

// The three fixed blocks of the formatted page.
const QStringList& htmlHeader1();
const QStringList& htmlHeader2();
const QStringList& htmlTailer();

inline constexpr const char* formTarget = "your_webpage_here.html";

} // namespace webpage

#pragma once
// Opening one document from a report row: the row's type text (LX) and the
// document's ID pick a viewer, which shows the document read-only in its own
// window, modally. The kinds are data: the code that builds a kind's window
// registers the row that opens it (RegisterDocumentViewer); a type text no row
// names opens nothing, like an unknown one.
//
// A viewer reads the document into datasets of its own, copies of the data
// module's design (TData::CopyDataSet), so a list of the kind that is open
// keeps its rows and its current row.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

namespace sylvar::store {
struct DocumentKind;
}

namespace sylvar::client {

class DataSource;

// The header and line sources a document window is built over. Where one is
// not given, the window takes the data module's of its kind ("s" + dataset).
struct DocumentSources {
    DataSource* header = nullptr;
    DataSource* lines = nullptr;

    // These, with the data module's sources of the named datasets in place of
    // those not given.
    DocumentSources Or(const QString& headerDataSet, const QString& lineDataSet) const;
    // The same with the kind's header and line datasets.
    DocumentSources Or(const store::DocumentKind& kind) const;
};

// How report rows of some type texts open their document.
struct DocumentViewer {
    QStringList kinds; // the type texts, compared exactly ("领料", "仓库调入", …)
    // The data module's datasets whose design the viewer's own header and
    // lines take ("Llzb", "Ll"); no header dataset: the window reads the
    // document itself; no line dataset: the window has no lines.
    QString headerDataSet;
    QString lineDataSet;
    // The header's rows for the document of that ID.
    std::function<QString(qint64 id)> headerQuery;
    // The window over the viewer's sources (none without a header dataset);
    // nullptr when the document is not there.
    std::function<QDialog*(qint64 id, const DocumentSources& sources, QWidget* parent)> window;
    // Shown instead of the error when the header cannot be read.
    QString message;
};

// Registers the viewer of its type texts, in place of any registered before.
void RegisterDocumentViewer(const DocumentViewer& viewer);

// Shows the document of that type text and ID (a number, or a text of one)
// read-only, in view mode and alone, and frees the window once it is closed.
// An empty or unknown type text, an ID that is no positive number (opening
// balances have negative ones) or a document that is gone: "不能打开此单据。".
void OpenDocument(const QString& kind, const QVariant& id);

// The step that shows a viewer's window modally and returns once it is
// closed. Tests put their own in its place, to look at the window and close
// it; an empty step is the window's own modal loop. The step replaced.
using ShowDocumentStep = std::function<void(QDialog& window)>;
ShowDocumentStep SetShowDocumentStep(ShowDocumentStep step);

} // namespace sylvar::client

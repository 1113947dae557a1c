/*
 * Opens a single document read-only from a report row. Viewers are kept in a process-wide table
 * keyed by type text, beside a replaceable step that shows a window. OpenDocument turns the ID
 * into a number and finds the viewer. It reads the header into a copy of the data module's dataset
 * and builds the window over sources of its own. A TfrmComDj is forced into view mode and
 * single-document mode. The window is then shown through the step, or through its own modal loop.
 */
#include "client/documents/dispatcher.h"

#include "client/basic/mainlink.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/documents/comdj.h"
#include "client/forms/waitcursor.h"
#include "common/values.h"
#include "store/documents.h"

#include <QApplication>
#include <QHash>
#include <QMainWindow>

#include <memory>
#include <utility>

namespace sylvar::client {

namespace {

// Created on first use. Several type texts may point at one shared viewer.
QHash<QString, std::shared_ptr<const DocumentViewer>>& viewers() {
    static QHash<QString, std::shared_ptr<const DocumentViewer>> all;
    return all;
}

// Empty until a test sets one, so OpenDocument falls back to exec.
ShowDocumentStep& showStep() {
    static ShowDocumentStep step;
    return step;
}

// One message covers every case of nothing to show: a bad ID, an unknown type text, an empty
// header, or a window factory that answered nullptr.
void cannotOpen() {
    AppMessages().warning(QStringLiteral("操作失败"), QStringLiteral("不能打开此单据。"));
}

// A plain box: the program's title over the text, an OK button.
void tell(const QString& text) {
    // With no main window, the application's name takes the title's place.
    const QMainWindow* main = MainForm();
    AppMessages().information(main ? main->windowTitle() : QApplication::applicationName(), text);
}

// "12", 12 and 12.0 are document 12; a text that is no number is none.
qint64 documentIdOf(const QVariant& id) {
    // ToInteger throws ConversionError on a text such as "abc", which gives 0; OpenDocument then
    // refuses it as no positive ID.
    try {
        return ToInteger(id);
    } catch (const ConversionError&) {
        return 0;
    }
}

} // namespace

// Given pointers are kept; only a missing one is looked up. For example, Or("Llzb", "Ll") with
// only the header given takes lines from the source "sLl".
DocumentSources DocumentSources::Or(const QString& headerDataSet, const QString& lineDataSet) const {
    TData& data = TData::Instance();
    return {header ? header : &data.Source(QStringLiteral("s") + headerDataSet),
            lines ? lines : &data.Source(QStringLiteral("s") + lineDataSet)};
}

DocumentSources DocumentSources::Or(const store::DocumentKind& kind) const {
    return Or(kind.headerDataSet(), kind.lineDataSet());
}

void RegisterDocumentViewer(const DocumentViewer& viewer) {
    // One copy is shared by all the viewer's kinds. insert replaces only the entries of those
    // kinds, so an earlier viewer keeps any kinds not named again.
    const auto shared = std::make_shared<const DocumentViewer>(viewer);
    for (const QString& kind : viewer.kinds)
        viewers().insert(kind, shared);
}

ShowDocumentStep SetShowDocumentStep(ShowDocumentStep step) {
    // The previous step is handed back, so a test can put it back afterwards.
    return std::exchange(showStep(), std::move(step));
}

void OpenDocument(const QString& kind, const QVariant& id) {
    const qint64 documentId = documentIdOf(id);
    const std::shared_ptr<const DocumentViewer> viewer = kind.isEmpty() ? nullptr : viewers().value(kind);
    // An opening balance's ID such as -3 fails the test and gets the message.
    if (documentId <= 0 || !viewer) {
        cannotOpen();
        return;
    }

    // The viewer's own datasets, freed after the window that shows them.
    std::unique_ptr<ClientDataSet> header;
    std::unique_ptr<ClientDataSet> lines;
    std::unique_ptr<DataSource> headerSource;
    std::unique_ptr<DataSource> lineSource;
    // Declared last, the window is destroyed first; the sources and datasets declared above it go
    // after it.
    std::unique_ptr<QDialog> window;
    bool unreadable = false;
    bool gone = false;
    {
        // The busy cursor covers only the reading and the building; it ends before any message or
        // the modal loop.
        WaitCursor wait;
        DocumentSources sources;
        if (!viewer->headerDataSet.isEmpty()) {
            TData& data = TData::Instance();
            // The copy takes a name of its own, for example "LlzbView" with source "sLlzbView".
            const QString headerName = viewer->headerDataSet + QStringLiteral("View");
            header = data.CopyDataSet(viewer->headerDataSet, headerName);
            try {
                header->CommandText = viewer->headerQuery(documentId);
                header->Open();
                gone = header->IsEmpty(); // deleted since the report was made
            } catch (const std::exception&) {
                unreadable = true; // whatever the error, the user is told where to look instead
            }
            if (!unreadable && !gone) {
                headerSource = std::make_unique<DataSource>(QStringLiteral("s") + headerName);
                headerSource->SetDataSet(header.get());
                sources.header = headerSource.get();
                if (!viewer->lineDataSet.isEmpty()) {
                    // The line copy is made only once the header has rows, and it is left closed
                    // here.
                    const QString lineName = viewer->lineDataSet + QStringLiteral("View");
                    lines = data.CopyDataSet(viewer->lineDataSet, lineName);
                    lineSource = std::make_unique<DataSource>(QStringLiteral("s") + lineName);
                    lineSource->SetDataSet(lines.get());
                    sources.lines = lineSource.get();
                }
            }
        }
        if (!unreadable && !gone) {
            window.reset(viewer->window(documentId, sources, QApplication::activeWindow()));
            // A factory that answers nullptr counts as a document that is gone.
            gone = !window;
        }
    }
    if (unreadable) {
        tell(viewer->message);
        return;
    }
    if (gone) {
        cannotOpen();
        return;
    }
    // Set after building and before showing. Windows of other classes are shown as they were made.
    if (auto* document = qobject_cast<TfrmComDj*>(window.get())) {
        document->OpenMode = QStringLiteral("V");
        document->SingleDoc = true;
    }
    if (const ShowDocumentStep& step = showStep())
        step(*window);
    else
        window->exec();
}

} // namespace sylvar::client

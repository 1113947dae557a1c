/*
 * A window where give-back records are typed against a stock-change document. The header is only
 * shown, and the grid holds the give-back records. A second dataset holds the document's own
 * lines. IniRecord reloads those lines and points the records' command at the same document. The
 * lines give the goods a record may name, and the rest still out for 全部还清. Before saving, each
 * line gets the quantity given back against it, and it goes to the server in the document's
 * request. FormClose drops anything left pending in the lines.
 */
#include "client/documents/giveback.h"

#include "client/basic/comjbzl.h"
#include "client/basic/masterdata/lookups.h"
#include "client/data/datamodule.h"
#include "client/data/give_back.h"
#include "client/data/master_lists.h"
#include "client/data/stock_documents.h"
#include "client/forms/bindings.h"
#include "client/forms/editgrid.h"
#include "store/documents.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>

namespace sylvar::client {

namespace {

// Looked up once and dereferenced unchecked, so the QTKCBDZB kind must be registered.
const store::DocumentKind& changeKind() {
    static const store::DocumentKind& kind = *store::findDocumentKind(QStringLiteral("QTKCBDZB"));
    return kind;
}

DocumentSources sourcesOf(const DocumentSources& given) {
    // The records' default source is named after the give-back provider without its first
    // character; Or puts "s" in front.
    return given.Or(changeKind().headerDataSet(), changeKind().giveBack.provider.mid(1));
}

} // namespace

TfrmThgc::TfrmThgc(QWidget* parent, DocumentSources sources)
    : TfrmComDj(sourcesOf(sources).header, sourcesOf(sources).lines, parent) {
    const store::DocumentKind& kind = changeKind();
    setObjectName(kind.giveBack.window);
    setWindowTitle(kind.giveBack.title);
    // The document's own header, shown only.
    const struct {
        const char* label;
        const char* name;
        const char* field;
        int row, column;
    } shown[] = {
        {"单    号:", "edDJBH", "DJBH", 0, 0},
        {"日    期:", "edRQ", "RQ", 0, 1},
        {"变动仓库:", "edCKMC", "aCKMC", 0, 2},
        {"库存变动类型:", "edQTKCBDLXMC", "aQTKCBDLXMC", 1, 0},
        {"出入仓库类型:", "edCRLX", "aCRLX", 1, 1},
    };
    for (const auto& s : shown) {
        QLineEdit* box = AddHeaderEdit(QString::fromUtf8(s.label), QString::fromLatin1(s.name),
                                       QString::fromLatin1(s.field), s.row, s.column);
        SetDisplayOnly(box);
    }

    DBGrid1->AddColumn(QStringLiteral("RQ"), 90, QStringLiteral("退还日期"));
    DBGrid1->AddColumn(EditGridColumn{.FieldName = QStringLiteral("aBH"),
                                      .Title = QStringLiteral("编号"),
                                      .Width = 90,
                                      .Picker = [this](const EditGridPick& pick) { PickGoods(pick.Text); }});
    DBGrid1->AddColumn(QStringLiteral("aPM"), 200, QStringLiteral("品名规格"));
    DBGrid1->AddColumn(QStringLiteral("aDW"), 50, QStringLiteral("单位"));
    DBGrid1->AddColumn(QStringLiteral("SL"), 90);
    for (const char* name : {"aPM", "aDW"})
        DBGrid1->SetReadOnly(QString::fromLatin1(name));

    // The records belong to a document made elsewhere: no new document here
    // and no deleting it.
    SetTag(aNew, 1);
    SetTag(aDel, 1);
    aQbhq = new QAction(QStringLiteral("全部还清(&A)"), this);
    aQbhq->setObjectName(QStringLiteral("aQbhq"));
    // Ctrl+A works anywhere in the window; the tool button sits before aInsert.
    aQbhq->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    aQbhq->setShortcutContext(Qt::WindowShortcut);
    addAction(aQbhq);
    ToolBar1->insertAction(aInsert, aQbhq);
    connect(aQbhq, &QAction::triggered, this, [this] { aQbhqExecute(); });

    // No total: the records carry no amount of their own.
    Panel2->hide();

    // The header's ID goes into each record's ZBID when saving, and HH numbers the records in grid
    // order.
    ZbToMxFields = QStringLiteral("ID,ZBID");
    ZbMustFields.clear();
    MxMustFields = QStringLiteral("RQ; ABH");
    MxHelpFields = QStringLiteral("ABH");
    MxLineNoField = QStringLiteral("HH");
}

qint64 TfrmThgc::documentId() const {
    ClientDataSet& zb = ZbDataSet();
    // 0 while the header is closed or empty. This ID selects the lines, the records and the goods
    // offered.
    return zb.Active() && !zb.IsEmpty() ? zb[QStringLiteral("ID")].toLongLong() : 0;
}

ClientDataSet& TfrmThgc::documentLines() const {
    return TData::Instance().DataSet(changeKind().lineDataSet() + QStringLiteral("Th"));
}

void TfrmThgc::FormShow() {
    TfrmComDj::FormShow();
    // The header is only shown: the records are what is typed here.
    DBGrid1->setFocus();
}

// The order matters: the lines' pending changes are dropped before they are reloaded for the new
// document. The records' command is then set before the base takes it up.
void TfrmThgc::IniRecord() {
    const store::DocumentKind& kind = changeKind();
    const qint64 id = documentId();
    ClientDataSet& lines = documentLines();
    if (lines.Active())
        lines.CancelUpdates();
    lines.Close();
    lines.CommandText = StockLinesQuery(kind.lineTable, id);
    lines.Open();
    MxDataSet().CommandText = StockLinesQuery(kind.giveBack.table, id);
    TfrmComDj::IniRecord();
    aQbhq->setEnabled(!IsViewMode() && !MxDataSet().ReadOnly);
}

void TfrmThgc::MxOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::MxOnNewRecord(ds);
    ds.FieldByName(QStringLiteral("RQ")).SetValue(QDate::currentDate());
}

void TfrmThgc::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    ClientDataSet& mx = MxDataSet();
    // Only a user's change to an edited or new record counts, not loading or scrolling.
    if (!field || (mx.State() != DataSetState::Edit && mx.State() != DataSetState::Insert))
        return;
    if (field->FieldName().compare(QStringLiteral("aBH"), Qt::CaseInsensitive) != 0 || field->AsString().isEmpty())
        return;
    // Only a good of the document comes back, at the price of its line.
    const std::optional<GiveBackGoods> g =
        GiveBackGoodsByCode(changeKind().lineTable, documentId(), field->AsString());
    // A code outside the document's goods opens the picker after the current change has finished,
    // not inside its notification.
    if (!g) {
        const QString typed = field->AsString();
        QMetaObject::invokeMethod(this, [this, typed] { PickGoods(typed); }, Qt::QueuedConnection);
        return;
    }
    // A value is written only when it differs, which spares another round of change notices.
    const auto set = [&mx](const char* name, const QVariant& value) {
        Field& f = mx.FieldByName(QString::fromLatin1(name));
        if (f.Value() != value)
            f.SetValue(value);
    };
    set("HPID", g->id);
    set("aPM", g->name);
    set("aDW", g->unit);
    set("DJ", g->price);
}

bool TfrmThgc::PickGoods(const QString& typed) {
    ClientDataSet& mx = MxDataSet();
    // There is no picking in view mode or over read-only records; the caller gets false.
    if (IsViewMode() || mx.ReadOnly)
        return false;
    ClientDataSet& goods = TData::Instance().DataSet(QStringLiteral("QtkcbdHpHelp"));
    goods.Close();
    goods.CommandText = StockChangeGoodsQuery(documentId());
    goods.Open();
    masterdata::TfrmQtkcbdHpHelp help(this);
    help.TargetDataSet = &mx;
    help.TargetFields = QStringLiteral("aBH");
    help.SourceFields = QStringLiteral("aBH");
    help.Edit1->setText(typed);
    const bool chosen = help.exec() == QDialog::Accepted;
    // The goods list is closed whether or not a good was chosen.
    goods.Close();
    return chosen;
}

QHash<qint64, double> TfrmThgc::givenBack() const {
    ClientDataSet& mx = MxDataSet();
    QHash<qint64, double> totals;
    // Every record is walked with the grid detached, and the current record is restored after.
    // Records without a good are skipped. For example, two records of good 7 with SL 3 and 2 give
    // {7: 5}.
    const int at = mx.RecNo();
    mx.DisableControls();
    for (mx.First(); !mx.Eof(); mx.Next()) {
        const qint64 goods = mx[QStringLiteral("HPID")].toLongLong();
        if (goods)
            totals[goods] += mx[QStringLiteral("SL")].toDouble();
    }
    if (at >= 0 && !mx.IsEmpty())
        mx.SetRecNo(at);
    mx.EnableControls();
    return totals;
}

void TfrmThgc::aQbhqExecute() {
    ClientDataSet& mx = MxDataSet();
    // CommitCell moves a cell being typed into its record; a failure stops the command.
    if (!aQbhq->isEnabled() || IsViewMode() || mx.ReadOnly || !DBGrid1->CommitCell())
        return;
    // A line being typed counts once it is whole; a blank one gives way.
    if (mx.State() == DataSetState::Insert || mx.State() == DataSetState::Edit) {
        // A half-typed record with a good is kept, while one without a good is dropped before the
        // remainder is worked out.
        if (mx[QStringLiteral("HPID")].toLongLong() != 0)
            mx.Post();
        else
            mx.Cancel();
    }
    ClientDataSet& lines = documentLines();
    QList<GivingLine> giving;
    QHash<qint64, QString> codes;
    // Where a good sits on two lines, the code of the later line is kept.
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const qint64 goods = lines[QStringLiteral("HPID")].toLongLong();
        giving.append({goods, lines[QStringLiteral("SL")].toDouble()});
        codes.insert(goods, lines[QStringLiteral("aBH")].toString());
    }
    // Each good still out gets one appended record, holding its code and the quantity still owed.
    for (const StillOut& out : StillToGiveBack(giving, givenBack())) {
        mx.Append();
        mx.FieldByName(QStringLiteral("aBH")).SetValue(codes.value(out.goods));
        mx.FieldByName(QStringLiteral("SL")).SetValue(out.quantity);
        mx.Post();
    }
}

void TfrmThgc::MxBeforeApplyUpdates() {
    TfrmComDj::MxBeforeApplyUpdates();
    // What each of the document's lines has had back, from every record the
    // window holds (all of the document's): sent with the records.
    ClientDataSet& lines = documentLines();
    QList<GivingLine> giving;
    for (lines.First(); !lines.Eof(); lines.Next())
        giving.append({lines[QStringLiteral("HPID")].toLongLong(), lines[QStringLiteral("SL")].toDouble()});
    // One value comes back per line, in scan order, so back[i] lines up with the second scan
    // below.
    const QList<double> back = SpreadGivenBack(giving, givenBack());
    const QString column = changeKind().giveBack.lineColumn;
    qsizetype i = 0;
    for (lines.First(); !lines.Eof(); lines.Next(), ++i) {
        Field& f = lines.FieldByName(column);
        // Only a null or changed value is written, so a line within 0.00005 of its value, such as
        // 2.00003 against 2, stays free of pending changes.
        if (f.IsNull() || std::abs(f.AsFloat() - back[i]) > 0.00005) {
            lines.Edit();
            f.SetValue(back[i]);
            lines.Post();
        }
    }
}

void TfrmThgc::FormClose() {
    TfrmComDj::FormClose();
    // After the base has closed, the lines' pending changes are dropped so the next window reads
    // them fresh.
    ClientDataSet& lines = documentLines();
    if (lines.Active())
        lines.CancelUpdates();
    lines.Close();
}

QList<ClientDataSet*> TfrmThgc::SavedWithDocument() {
    // The lines' changes from MxBeforeApplyUpdates go in the same request, after the header and
    // the records.
    return {&documentLines()};
}

} // namespace sylvar::client

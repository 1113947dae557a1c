/*
 * Settles a partner's open documents (or records an advance) in a window built on the trade
 * document. The money available is the header's amount JE plus the partner's advance JEA when SYJY
 * is ticked. The lines, one per open document with its amount, what is settled, what is open and
 * this settlement's share JE, are made only by BuildLines, whose building_ flag is the one state
 * in which the insert and delete guards let rows through. allocated_ holds the sum of the shares:
 * recount sets it from all lines and TotalField adjusts it on each edit. It drives the figures
 * shown and the header's JEB, the money left unallocated. Saving commits the grid, runs checkSave,
 * then hands over to the base.
 */
#include "client/documents/settlement.h"

#include "client/data/format.h"
#include "client/data/messages.h"
#include "client/data/trade_documents.h"
#include "client/forms/abort.h"
#include "client/forms/bindings.h"
#include "client/forms/editgrid.h"
#include "common/values.h"
#include "store/documents.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every sum and comparison goes through this, so tests such as == 0 or share > open are made at
// cent precision.
double cents(double value) {
    return RoundValue(value, 2);
}

const QString kAmountPattern = QStringLiteral("#,0.00");

} // namespace

TfrmSettlementDoc::TfrmSettlementDoc(const TradeDesc& desc, QWidget* parent, DocumentSources sources)
    : TfrmTradeDoc(desc, parent, sources), texts_(desc.side->settlement) {
    const SettlementTexts& t = texts_;
    const QString word = text(t.word);

    // The advance, the money available and what allocating leaves, in a row under the header's boxes.
    const int row = HeaderLayout->rowCount();
    auto headerFigure = [this, row](const QString& caption, const QString& name, int column) {
        auto* label = new QLabel(caption, Panel3);
        auto* box = new QLineEdit(Panel3);
        box->setObjectName(name);
        SetDisplayOnly(box);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(140);
        HeaderLayout->addWidget(label, row, column * 2, Qt::AlignRight);
        HeaderLayout->addWidget(box, row, column * 2 + 1);
        return box;
    };
    edBalance = headerFigure(text(t.balance), QStringLiteral("edJyk"), 0);
    edAvailable = headerFigure(QStringLiteral("可用总金额:"), QStringLiteral("edKyzje"), 1);
    edRemainder = headerFigure(word + QStringLiteral("后余额:"), QStringLiteral("edYe"), 2);

    edAmounts = AddFigure(QStringLiteral("总 金 额:"), QStringLiteral("edZje"));
    edSettled = AddFigure(text(t.paid) + QStringLiteral("总额:"), QStringLiteral("edYfze"));
    edOpen = AddFigure(text(t.open) + QStringLiteral("总额:"), QStringLiteral("edMfze"));
    edAllocated = AddFigure(word + QStringLiteral("总额:"), QStringLiteral("edFkze"));

    // The lines: what each open document is and has had, and this settlement's share.
    const QString goods = text(t.goodsTitle);
    auto column = [this](const QString& field, const QString& title, int width) {
        DBGrid1->AddColumn(
            EditGridColumn{.FieldName = field, .Title = title, .Width = width, .ReadOnly = true, .Picker = {}});
    };
    column(QStringLiteral("aDDBH"), goods + QStringLiteral("号"), 120);
    column(QString::fromLatin1(t.dateColumn), text(t.dateTitle), 90);
    column(QStringLiteral("aDDJE"), goods + QStringLiteral("金额"), 110);
    column(QString::fromLatin1(Side().settledLine), text(t.paid) + QStringLiteral("金额"), 110);
    column(QString::fromLatin1(Side().openLine), text(t.open) + QStringLiteral("金额"), 110);
    // The share column is the only editable one; its picker allocates the current line.
    DBGrid1->AddColumn(EditGridColumn{.FieldName = QStringLiteral("JE"),
                                      .Title = QStringLiteral("本次") + word,
                                      .Width = 110,
                                      .ReadOnly = false,
                                      .Picker = [this](const EditGridPick&) { AllocateCurrent(); }});
    // Only the window makes lines: one per open document.
    DBGrid1->SetFixedRows(true);
    // Inserting and deleting are taken away; the guards in MxBeforeInsert and MxBeforeDelete
    // refuse them anyway.
    for (QAction* a : {aInsert, aDelete}) {
        SetTag(a, 1);
        a->setEnabled(false);
        a->setVisible(false);
    }
    // Their tool buttons go with them (the tool bar shows a widget through its own action).
    for (QAction* a : ToolBar1->actions()) {
        auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a));
        if (b && (b->defaultAction() == aInsert || b->defaultAction() == aDelete))
            a->setVisible(false);
    }
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { AllocateCurrent(); });

    // Opens the goods document of the current line by its DDID; on an empty grid it does nothing.
    aCKGJD = AddCommand(QStringLiteral("aCKGJD"), text(t.viewGoods), QKeySequence(Qt::CTRL | Qt::Key_H),
                        text(t.viewGoods).remove(QStringLiteral("(&H)")), [this] {
                            ClientDataSet& mx = MxDataSet();
                            if (mx.Active() && !mx.IsEmpty())
                                OpenDocument(store::findDocumentKind(Kind().party, store::DocumentRole::Goods)
                                                 ->caption,
                                             mx[QStringLiteral("DDID")]);
                        });
    aZdfk = AddCommand(QStringLiteral("aZdfk"), text(t.allLines), QKeySequence(Qt::CTRL | Qt::Key_L),
                       text(t.allLines), [this] { AllocateAll(); });
    aZdfkB = AddCommand(QStringLiteral("aZdfkB"), text(t.currentLine), QKeySequence(Qt::CTRL | Qt::Key_B),
                        text(t.currentLine), [this] { AllocateCurrent(); });
    aTs = AddCommand(QStringLiteral("aTs"), QStringLiteral("说明..."), {}, QStringLiteral("说明"),
                     [this] { showExplanation(); });

    // The explanation, over the window when asked for.
    pnlTs = new QFrame(this);
    pnlTs->setObjectName(QStringLiteral("pnlTs"));
    pnlTs->setFrameShape(QFrame::Box);
    pnlTs->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(pnlTs);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("说明"), pnlTs), 1);
    auto* close = new QToolButton(pnlTs);
    close->setObjectName(QStringLiteral("btnTsX"));
    close->setText(QStringLiteral("X"));
    top->addWidget(close);
    box->addLayout(top);
    for (const char* line : t.explanation)
        box->addWidget(new QLabel(text(line), pnlTs));
    auto* ok = new QPushButton(QStringLiteral("关闭"), pnlTs);
    ok->setObjectName(QStringLiteral("btnTsClose"));
    box->addWidget(ok, 0, Qt::AlignHCenter);
    connect(close, &QToolButton::clicked, pnlTs, &QWidget::hide);
    connect(ok, &QPushButton::clicked, pnlTs, &QWidget::hide);
    pnlTs->hide();

    MxMustFields.clear();
    MxHelpFields.clear();
    // Room on the tool bar for the allocation commands.
    resize(1040, height());
}

bool TfrmSettlementDoc::SettlesDocuments() const {
    ClientDataSet& zb = ZbDataSet();
    return zb.Active() && !zb.IsEmpty() && zb[QStringLiteral("FKLX")].toInt() == 1;
}

// The advance counts only when SYJY is ticked: JEA 300 with SYJY off gives 0.
double TfrmSettlementDoc::Balance() const {
    ClientDataSet& zb = ZbDataSet();
    if (!zb.Active() || zb.IsEmpty() || !zb[QStringLiteral("SYJY")].toBool())
        return 0;
    return cents(zb[QStringLiteral("JEA")].toDouble());
}

// JE 1000 with an advance of 300 in use gives 1300.
double TfrmSettlementDoc::Available() const {
    ClientDataSet& zb = ZbDataSet();
    const double amount = zb.Active() && !zb.IsEmpty() ? zb[QStringLiteral("JE")].toDouble() : 0;
    return cents(amount + Balance());
}

// 1300 available with 1200 allocated leaves 100; it goes negative when more is allocated than
// there is.
double TfrmSettlementDoc::Remainder() const {
    return cents(Available() - allocated_);
}

// ---- Figures ------------------------------------------------------------------------------

// Everything counted again from the lines: after the lines were read or built.
void TfrmSettlementDoc::recount() {
    ClientDataSet& mx = MxDataSet();
    double sums[4] = {};
    // Rows are read by index without moving the cursor; a column the lines lack adds nothing. Only
    // the share total is kept, the other three are just shown.
    if (mx.Active()) {
        const Field* fields[4] = {mx.FindField(QStringLiteral("aDDJE")),
                                  mx.FindField(QString::fromLatin1(Side().settledLine)),
                                  mx.FindField(QString::fromLatin1(Side().openLine)), mx.FindField(QStringLiteral("JE"))};
        for (int row = 0; row < mx.RecordCount(); ++row) {
            for (int i = 0; i < 4; ++i) {
                if (fields[i])
                    sums[i] += ToFloat(mx.ValueAt(row, fields[i]->Index()));
            }
        }
    }
    edAmounts->setText(FormatFloat(kAmountPattern, cents(sums[0])));
    edSettled->setText(FormatFloat(kAmountPattern, cents(sums[1])));
    edOpen->setText(FormatFloat(kAmountPattern, cents(sums[2])));
    allocated_ = cents(sums[3]);
    showFigures();
}

// The allocated total and what follows from it; while the header is edited,
// what is not allocated is the advance the settlement makes (negative: the
// advance it uses).
void TfrmSettlementDoc::showFigures() {
    edAllocated->setText(FormatFloat(kAmountPattern, allocated_));
    edBalance->setText(FormatFloat(kAmountPattern, Balance()));
    edAvailable->setText(FormatFloat(kAmountPattern, Available()));
    edRemainder->setText(FormatFloat(kAmountPattern, Remainder()));
    ClientDataSet& zb = ZbDataSet();
    // JEB is written only while the header is being edited; JE 1000 with 1200 allocated gives
    // -200, advance used.
    if (zb.IsEditing()) {
        const double amount = zb[QStringLiteral("JE")].toDouble();
        zb.SetIfDiffers(QStringLiteral("JEB"), cents(amount - allocated_));
    }
}

void TfrmSettlementDoc::TotalField(QChar kind, Field* field) {
    // TotalChange yields the change in the JE column caused by the edit, so allocated_ follows
    // without rescanning the lines.
    const double change = TotalChange(kind, field, {QStringLiteral("JE")}, [](double je, double, double) { return je; });
    if (change == 0)
        return;
    allocated_ = cents(allocated_ + change);
    allocationsChanged();
}

// A changed allocation changes what the header posts (JEB).
void TfrmSettlementDoc::allocationsChanged() {
    ClientDataSet& zb = ZbDataSet();
    // Puts the header into Edit so JEB can be written, except while lines are built, in view mode,
    // or when it is already editing.
    if (!building_ && zb.State() == DataSetState::Browse && !IsViewMode())
        zb.Edit();
    showFigures();
}

// ---- Lines ---------------------------------------------------------------------------------

void TfrmSettlementDoc::MxBeforeInsert(ClientDataSet& ds) {
    // Outside BuildLines an insert or delete is cancelled silently with EAbort.
    if (!building_)
        throw EAbort();
    TfrmTradeDoc::MxBeforeInsert(ds);
}

void TfrmSettlementDoc::MxBeforeDelete(ClientDataSet& ds) {
    if (!building_)
        throw EAbort();
    TfrmTradeDoc::MxBeforeDelete(ds);
}

void TfrmSettlementDoc::BuildLines() {
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    if (!mx.Active() || !zb.Active() || zb.IsEmpty())
        return;
    // A pending cell edit is dropped first so it is not posted into lines about to be deleted.
    DBGrid1->CancelCell();
    building_ = true;
    mx.DisableControls();
    try {
        if (mx.IsEditing())
            mx.Cancel();
        while (!mx.IsEmpty()) {
            mx.First();
            mx.Delete();
        }
        const qint64 partner = zb[QString::fromLatin1(Side().partyKey)].toLongLong();
        // Only a settlement of documents with a partner gets lines; otherwise the lines stay
        // empty.
        if (SettlesDocuments() && partner != 0) {
            const qint64 id = DocumentId();
            QList<SettledDocument> documents;
            // A saved settlement of this partner shows the documents it shares in; if it has none,
            // or the partner changed, the partner's open documents are listed instead.
            if (IsSettlementOf(Kind(), id, partner))
                documents = SettlementShares(Kind(), id);
            if (documents.isEmpty())
                documents = OpenDocuments(Kind(), partner, id);
            const QString date = QString::fromLatin1(texts_.dateColumn);
            const QString settled = QString::fromLatin1(Side().settledLine);
            const QString open = QString::fromLatin1(Side().openLine);
            for (const SettledDocument& d : documents) {
                mx.Append();
                mx.FieldByName(QStringLiteral("DDID")).SetValue(d.id);
                mx.FieldByName(QStringLiteral("aDDBH")).SetValue(d.number);
                mx.FieldByName(date).SetValue(d.date);
                mx.FieldByName(QStringLiteral("aDDJE")).SetValue(d.amount);
                // The share is counted back out: amount 500, settled 300 including this share of
                // 100, gives settled 200 and open 300, so open is what is due without this
                // settlement.
                mx.FieldByName(settled).SetValue(cents(d.settled - d.share));
                mx.FieldByName(open).SetValue(cents(d.amount - d.settled + d.share));
                mx.FieldByName(QStringLiteral("JE")).SetValue(d.share);
                mx.Post();
            }
        }
    } catch (...) {
        // Controls and the flag are restored before rethrowing; the lines may be left partly
        // built.
        mx.EnableControls();
        building_ = false;
        throw;
    }
    mx.First();
    mx.EnableControls();
    building_ = false;
    // Rebuilt lines count as a change to save.
    SetCanSave(true);
    SetButton();
    recount();
    if (!mx.IsEmpty())
        DBGrid1->MoveTo(0, DBGrid1->IndexOfColumn(QStringLiteral("JE")));
}

// Puts `amount` on the current line, as if typed.
void TfrmSettlementDoc::allocate(double amount) {
    ClientDataSet& mx = MxDataSet();
    if (mx.State() == DataSetState::Browse)
        mx.Edit();
    mx.FieldByName(QStringLiteral("JE")).SetValue(cents(amount));
    mx.Post();
}

// The oldest documents are paid in full first; once the money runs out every
// later line gets nothing.
void TfrmSettlementDoc::AllocateAll() {
    ClientDataSet& mx = MxDataSet();
    // A cell that will not commit stops the allocation before any line is touched.
    if (IsViewMode() || !mx.Active() || mx.IsEmpty() || !DBGrid1->CommitCell())
        return;
    const Field& open = mx.FieldByName(QString::fromLatin1(Side().openLine));
    double remaining = Available();
    mx.DisableControls();
    try {
        for (mx.First(); !mx.Eof(); mx.Next()) {
            const double due = cents(open.AsFloat());
            const double share = due > remaining ? remaining : due;
            allocate(share);
            remaining = cents(remaining - share);
        }
    } catch (...) {
        mx.EnableControls();
        throw;
    }
    mx.First();
    mx.EnableControls();
    // The lines changed with the display suspended: counted once, now.
    recount();
    allocationsChanged();
    SetCanSave(true);
    SetButton();
}

// A line with money on it gives it back; one without takes what it needs,
// as far as the money left goes.
void TfrmSettlementDoc::AllocateCurrent() {
    ClientDataSet& mx = MxDataSet();
    if (IsViewMode() || !mx.Active() || mx.IsEmpty() || !DBGrid1->CommitCell())
        return;
    const double share = cents(mx[QStringLiteral("JE")].toDouble());
    if (share != 0) {
        allocate(0);
        return;
    }
    const double due = cents(mx[QString::fromLatin1(Side().openLine)].toDouble());
    // The current line's share is 0 here, so the remainder counts only the other lines.
    const double left = Remainder();
    allocate(std::max(0.0, std::min(due, left)));
}

// ---- The document --------------------------------------------------------------------------

void TfrmSettlementDoc::IniRecord() {
    TfrmTradeDoc::IniRecord();
    // The figures are counted from the lines once the base has loaded the record.
    recount();
}

void TfrmSettlementDoc::ZbOnNewRecord(ClientDataSet& ds) {
    TfrmTradeDoc::ZbOnNewRecord(ds);
    // A new header starts with no advance and nothing left over.
    ds.FieldByName(QStringLiteral("JEA")).SetValue(0);
    ds.FieldByName(QStringLiteral("JEB")).SetValue(0);
}

void TfrmSettlementDoc::PartnerFound(const TradePartner& partner) {
    ClientDataSet& zb = ZbDataSet();
    // The advance a saved settlement finds includes what the settlement itself
    // added or used (JEB): the server takes that back when it is saved again,
    // so it is counted back in, as the lines count the settlement's shares back.
    double advance = partner.advance;
    const Field& key = zb.FieldByName(QString::fromLatin1(Side().partyKey));
    // Only when the saved record already had this partner: with JEB -200 saved (200 of advance
    // used) and a current advance of 100, the advance counted is 300.
    if (key.OldValue().isValid() && key.OldValue().toLongLong() == partner.id)
        advance -= ToFloat(zb.FieldByName(QStringLiteral("JEB")).OldValue());
    zb.SetIfDiffers(QStringLiteral("JEA"), cents(advance));
    // A new partner, or a new advance, rebuilds the lines.
    BuildLines();
}

void TfrmSettlementDoc::sZbDataChange(Field* field) {
    TfrmTradeDoc::sZbDataChange(field);
    ClientDataSet& zb = ZbDataSet();
    // A call without a field recounts everything.
    if (!field) {
        recount();
        return;
    }
    // Changes made while lines are built, or outside editing, are ignored.
    if (!zb.IsEditing() || building_)
        return;
    const QString& name = field->FieldName();
    if (name.compare(QLatin1String("FKLX"), Qt::CaseInsensitive) == 0) {
        // An advance uses no advance and settles nothing.
        if (!SettlesDocuments())
            zb.SetIfDiffers(QStringLiteral("SYJY"), false);
        // Switching type untlcks the advance where nothing is settled, sets which boxes may be
        // used and rebuilds the lines, which empties them for an advance.
        RefreshFieldStates();
        BuildLines();
    } else if (name.compare(QLatin1String("JE"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("SYJY"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("JEA"), Qt::CaseInsensitive) == 0) {
        showFigures();
    }
}

void TfrmSettlementDoc::RefreshFieldStates() {
    TfrmTradeDoc::RefreshFieldStates();
    // The tick is usable only for a settlement of documents and never in view mode.
    if (QWidget* tick = Box(QStringLiteral("SYJY")))
        tick->setEnabled(SettlesDocuments() && !IsViewMode());
}

// What the header posts is worked out once more as it goes: the advance is
// the money not allocated.
void TfrmSettlementDoc::ZbBeforePost(ClientDataSet& ds) {
    const double amount = ds[QStringLiteral("JE")].toDouble();
    // JEB is fixed from JE and the allocations as they stand at posting, whatever was shown
    // before.
    ds.SetIfDiffers(QStringLiteral("JEB"), cents(amount - allocated_));
    TfrmTradeDoc::ZbBeforePost(ds);
}

bool TfrmSettlementDoc::aSaveExecute() {
    ClientDataSet& mx = MxDataSet();
    // The cell is committed and a line still in edit is posted first, so the checks see every
    // share; a refused post ends the save.
    if (!DBGrid1->CommitCell())
        return false;
    try {
        if (mx.IsEditing())
            mx.Post();
    } catch (const EAbort&) {
        return false;
    }
    if (!checkSave())
        return false;
    return TfrmTradeDoc::aSaveExecute();
}

bool TfrmSettlementDoc::checkSave() {
    const SettlementTexts& t = texts_;
    const QString title = QStringLiteral("录入错误");
    const double available = Available();
    // The checks run in order: no money, nothing allocated, more allocated than available, a share
    // above its line's open amount, then money left over.
    if (available == 0) {
        AppMessages().warning(title, text(t.noMoney));
        return false;
    }
    const bool settles = SettlesDocuments();
    if (settles && allocated_ == 0) {
        AppMessages().warning(title, text(t.nothingSettled));
        return false;
    }
    if (settles && allocated_ > available) {
        AppMessages().warning(title, text(t.overAvailable));
        return false;
    }
    ClientDataSet& mx = MxDataSet();
    if (mx.Active() && !mx.IsEmpty()) {
        const Field& share = mx.FieldByName(QStringLiteral("JE"));
        const Field& open = mx.FieldByName(QString::fromLatin1(Side().openLine));
        for (int row = 0; row < mx.RecordCount(); ++row) {
            // Compared per line at cents; the cursor moves to the first line over its open amount.
            if (cents(ToFloat(mx.ValueAt(row, share.Index()))) > cents(ToFloat(mx.ValueAt(row, open.Index())))) {
                DBGrid1->MoveTo(row, DBGrid1->IndexOfColumn(QStringLiteral("JE")));
                AppMessages().warning(title, text(t.overOpen));
                return false;
            }
        }
    }
    // Money left unallocated asks for confirmation; Yes is the default and any other answer
    // cancels the save.
    if (settles && available > allocated_ &&
        AppMessages().question(QStringLiteral("询问"), text(t.remainder), MessageButton::Yes | MessageButton::No,
                               MessageButton::Yes) != MessageButton::Yes)
        return false;
    return true;
}

void TfrmSettlementDoc::showExplanation() {
    pnlTs->adjustSize();
    // At least 420 wide, centred over the window and raised above its siblings.
    pnlTs->resize(std::max(pnlTs->width(), 420), pnlTs->height());
    pnlTs->move((width() - pnlTs->width()) / 2, (height() - pnlTs->height()) / 2);
    pnlTs->show();
    pnlTs->raise();
}

} // namespace sylvar::client

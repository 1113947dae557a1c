#pragma once
// The purchase and sales documents: orders, goods received or delivered and
// returns. Purchases and sales are twins: a TradeSide row names what one side
// calls differently (its partner and the partner's columns, the cash-or-credit
// column, the money settled, what an order's lines show as taken, the stamps
// and the captions of its boxes), and a TradeDesc row per kind lays out the
// kind's header from the side's names. One document class holds the
// behaviour; each window is a one-line class keyed by its kind's table.

#include "client/basic/comhelp.h"
#include "client/data/stock_documents.h"
#include "client/data/trade_documents.h"
#include "client/documents/comdclbzb.h"
#include "client/documents/comdj.h"
#include "client/documents/dispatcher.h"

#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace sylvar::store {
struct DocumentKind;
enum class Party;
} // namespace sylvar::store

namespace sylvar::client {

class TfrmTradeDoc;
class TfrmTradeList;

// The stamp over a document's header (中止执行, 执行完毕, 现款采购, 付款完毕 …):
// its text in a coloured ellipse at the window's right, level with the title.
class TStamp : public QFrame {
public:
    TStamp(QDialog* window, QWidget* title);
    // An empty text hides the stamp.
    void Show(const QString& text, const QString& colour);
    // The text as shown, empty while hidden.
    QString Text() const;

private:
    QLabel* label_;
    QWidget* title_;
};

// The captions and the stock check of one role of a side.
struct TradeRoleTexts {
    const char* warehouse;   // "进货仓:"
    const char* method;      // "付款方式:"
    const char* account;     // "付款来源:"
    const char* checkVerb;   // "收货后": the start of the stock warnings
    bool goodsGoOut = false; // the warnings of goods leaving (negative, lower limit) or arriving (upper limit)
};

// The captions and messages of a side's settlements (payments, receipts of money).
struct SettlementTexts {
    const char* kindCaption;   // "付款类型:": payable or an advance
    const char* amountCaption; // "付款金额:"
    const char* goodsTitle;  // "收货单": the goods document in column titles (收货单号, 收货单金额)
    const char* dateTitle;   // "收货日期"
    const char* dateColumn;  // "aDDRQ": the goods document's date, or its due date
    const char* word;        // "付款": 付款总额, 付款后余额, 本次付款
    const char* paid;        // "已付"
    const char* open;        // "未付"
    const char* balance;     // "结余款(含预付款):"
    const char* allLines;    // "自动付款(所有)"
    const char* currentLine; // "自动付款(当前收货单)"
    const char* viewGoods;   // "查看购进单(&H)"
    const char* explanation[2];
    // The checks of a save, in their order; the last one asks.
    const char* noMoney;
    const char* nothingSettled;
    const char* overAvailable;
    const char* overOpen;
    const char* remainder;
};

struct TradeSide {
    store::Party party;
    const char* partyCaption; // "供 应 商:"
    const char* partyCode;    // "aGYSBH": typed, looked up
    const char* partyName;    // "aGYSMC"
    const char* partyKey;     // "GYSID"
    const char* settleKind;   // "CGLX": 1 cash, 2 credit
    const char* settleKindCaption; // "采购类型:"
    const char* settled;      // "YFJE": money settled so far of a goods document
    const char* term;         // "FKQX": days to pay or be paid
    const char* cashStamp;    // "现款采购"
    const char* settledStamp; // "付款完毕"
    const char* historyTitle; // "采购单付款过程": the settlements of one goods document
    const char* historyKind;  // "采购付款过程": the dispatcher's type text of that view
    const char* amountCaption; // "采购单金额:"
    const char* paidCaption;   // "已付金额:"
    const char* openCaption;   // "未付金额:"
    const char* settledLine;   // "aYFJE": a settlement line's settled before it; "aMFJE" open without it
    const char* openLine;
    const char* historyAction;  // "aFkgc": the goods document's command opening its settlements
    const char* historyCaption; // "付款过程(&H)"
    const char* returnPick;     // "引用收货单(&Z)": the return's picker of goods documents
    // Sales: a goods code typed sets the price kind's selling price (a typed
    // price gives way) and, on goods documents and returns, the cost price;
    // a new credit delivery asks past the customer's credit limit; the
    // partner's card and an order's deliveries are a command away.
    bool sells = false;
    TradeRoleTexts goods;
    TradeRoleTexts returns;
    TradeRoleTexts settlements; // the method and account captions
    SettlementTexts settlement;
};

const TradeSide& PurchaseSide();
const TradeSide& SalesSide();

struct TradeDesc {
    const char* headerTable; // "CGSHZB": the kind
    const TradeSide* side;
    QList<HeaderBox> boxes; // between 单号 and 备注; a list box without caption takes the side's
    const char* zbToMxFields;
    const char* zbMustFields;
    TfrmTradeDoc* (*newDocument)(QWidget* parent, DocumentSources sources);
    TfrmTradeList* (*newList)(QWidget* parent);

    const store::DocumentKind& Kind() const;
    // The side's captions of the kind's role.
    const TradeRoleTexts* RoleTexts() const;
    // The boxes with the side's captions filled in.
    QList<HeaderBox> Boxes() const;
};

const QList<TradeDesc>& TradeDescs();
// The row of a header table (CGSHZB); raises std::logic_error for any other.
const TradeDesc& TradeDescOf(const QString& headerTable);

// The deliveries taken from a sales order (销售订单提货过程), shown only.
void OpenOrderDeliveries(qint64 orderId);

// Registers the trade documents and their lists under the kinds' window names,
// and the viewers of the kinds' report rows.
void RegisterTradeWindows();

class TfrmTradeDoc : public TfrmComDj {
    Q_OBJECT
public:
    TfrmTradeDoc(const TradeDesc& desc, QWidget* parent = nullptr, DocumentSources sources = {});

    TStamp* pnlZt;
    const TradeDesc& Desc() const { return desc_; }
    const store::DocumentKind& Kind() const { return desc_.Kind(); }
    const TradeSide& Side() const { return *desc_.side; }
    // The stamp's text as shown, empty while hidden.
    QString Stamp() const;

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet& dataSet) override;
    void sZbDataChange(Field* field) override;
    void ZbBeforePost(ClientDataSet& dataSet) override;
    void ZbAfterScroll(ClientDataSet& dataSet) override;
    void MxOnNewRecord(ClientDataSet& dataSet) override;
    void sMxDataChange(Field* field) override;
    void TotalField(QChar kind, Field* field) override;

    QAction* aXzdd = nullptr;        // goods documents: 选择订单(&Z), the lines still open of an order
    QAction* aSettlements = nullptr; // goods documents: 付款过程(&H) aFkgc, 收款过程(&H) aSkgc
    QAction* aShd = nullptr;         // returns: 引用收货单(&Z), 引用销售单(&Z), the lines of a goods document
    QAction* aKhXx = nullptr;        // sales: 客户资料(&K), the customer's card
    QAction* aGc = nullptr;          // sales orders: 提货过程(&H), the deliveries taken from the order

    // The customer's card (客户资料) of the document's customer.
    virtual void ShowPartnerCard();
    // The partner picker (选择供应商 …) offered the code typed so far; true when one was chosen.
    virtual bool PickPartner(const QString& typed);
    // The lines of an earlier document (选择订单, 选择收货单) into this one;
    // afterwards the document's partner is the one of the document the
    // picker stood on, whether lines were taken or not.
    void TakeLines();

protected:
    // The window's own commands that change the document: off in view mode.
    virtual QList<QAction*> EditingCommands() const;
    // Shows the picker of earlier documents modally (a test answers instead).
    virtual int ExecPicker(class TfrmDocumentPicker& picker);
    // Cash or credit, refund or advance: which of the payment boxes take typing.
    virtual void RefreshFieldStates();
    void HeaderChoiceMade(const HeaderBox& box) override;
    // The partner's code was looked up and found; its key and name are in.
    virtual void PartnerFound(const TradePartner&) {}
    void RefreshStamp();

private:
    QWidget* makePartyBox(const HeaderBox& box, int row, int column);
    void partnerTyped(const QString& code);
    void goodsTyped(const QString& code);
    void checkQuantity();
    void checkPayment(ClientDataSet& header);
    void checkCredit(ClientDataSet& header);
    void updateOpenAmounts();
    bool paidInCash() const; // a cash receipt or delivery, a refund paid out
    double lineAmount(double sl, double dj, double nsl) const;

    const TradeDesc& desc_;
    bool partnerAsked_ = false; // the partner picker is on its way for a code typed
    QString partnerFound_;      // the code last looked up and found: leaving its box again reads nothing
};

class TfrmCgdd : public TfrmTradeDoc {
    Q_OBJECT
public:
    explicit TfrmCgdd(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmTradeDoc(TradeDescOf(QStringLiteral("CGDDZB")), parent, sources) {}
};

class TfrmCgsh : public TfrmTradeDoc {
    Q_OBJECT
public:
    explicit TfrmCgsh(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmTradeDoc(TradeDescOf(QStringLiteral("CGSHZB")), parent, sources) {}
};

class TfrmCgth : public TfrmTradeDoc {
    Q_OBJECT
public:
    explicit TfrmCgth(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmTradeDoc(TradeDescOf(QStringLiteral("CGTHZB")), parent, sources) {}
};

class TfrmXsdd : public TfrmTradeDoc {
    Q_OBJECT
public:
    explicit TfrmXsdd(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmTradeDoc(TradeDescOf(QStringLiteral("XSDDZB")), parent, sources) {}
};

class TfrmXskd : public TfrmTradeDoc {
    Q_OBJECT
public:
    explicit TfrmXskd(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmTradeDoc(TradeDescOf(QStringLiteral("XSKDZB")), parent, sources) {}
};

class TfrmXSth : public TfrmTradeDoc {
    Q_OBJECT
public:
    explicit TfrmXSth(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmTradeDoc(TradeDescOf(QStringLiteral("XSTHZB")), parent, sources) {}
};

// 选择订单 and 选择收货单: the documents of one kind in a date range, the lines
// of the one the list stands on beside, and 确定 taking its lines into the
// caller's lines (an order's lines as far as they are still open).
class TfrmDocumentPicker : public TfrmComHelp {
    Q_OBJECT
public:
    // source: the kind picked from (an order or a goods document).
    TfrmDocumentPicker(const store::DocumentKind& source, QWidget* parent = nullptr);
    ~TfrmDocumentPicker() override;

    QLineEdit* edPartner; // the partner's name, contained
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    TDBGrid* DBGrid2; // the lines of the current document

    const store::DocumentKind& Source() const { return source_; }
    // The range of the dates and the partner's name offered first.
    void Offer(const QDate& documentDate, const QString& partnerName);
    // The partner code of the document the list stands on; empty without one.
    QString CurrentPartnerCode() const;

    QString GetFilter() override;
    void dsAfterScroll(ClientDataSet& dataSet) override;
    void btnOkClick() override;

protected:
    void done(int result) override;

private:
    const store::DocumentKind& source_;
    QString partnerCode_; // kept as the window closes: the list goes then
    std::unique_ptr<ClientDataSet> lines_;
    std::unique_ptr<DataSource> linesSource_;
};

class TfrmCgddHelp : public TfrmDocumentPicker {
    Q_OBJECT
public:
    explicit TfrmCgddHelp(QWidget* parent = nullptr);
};

class TfrmCgshHelp : public TfrmDocumentPicker {
    Q_OBJECT
public:
    explicit TfrmCgshHelp(QWidget* parent = nullptr);
};

class TfrmXsddHelp : public TfrmDocumentPicker {
    Q_OBJECT
public:
    explicit TfrmXsddHelp(QWidget* parent = nullptr);
};

class TfrmXskdHelp : public TfrmDocumentPicker {
    Q_OBJECT
public:
    explicit TfrmXskdHelp(QWidget* parent = nullptr);
};

// What later documents did to one document, shown only over its header: the
// settlements that put money on a goods document (采购单付款过程,
// 销售单收款过程) or the deliveries taken from a sales order (销售订单提货过程).
struct HistoryColumn {
    QString field;
    QString title;
    int width;
};
struct HistoryDesc {
    QString window;                        // "frmCgFkgc"
    QString title;                         // "采购单付款过程"
    QString kind;                          // "采购付款过程": the dispatcher's type text
    const store::DocumentKind* document;   // whose header the view shows
    QString lineDataSet;                   // "CgFkgc"
    QList<std::pair<const char*, const char*>> header; // captions and fields shown above the lines
    QList<HistoryColumn> columns;
    QString share;                         // "BCJE": what each line did to the document
    QString figures[3];                    // the document's amount, what the lines did, what is left
    const TradeSide* side;                 // the stamp of a goods document's settlement; none without
    QString (*query)(const store::DocumentKind& document, qint64 id);
    QString message;                       // when the view cannot be read
};
const HistoryDesc& SettlementHistoryOf(const TradeSide& side);
const HistoryDesc& OrderDeliveriesHistory();

class TfrmDocumentHistory : public TfrmComDj {
    Q_OBJECT
public:
    TfrmDocumentHistory(const HistoryDesc& desc, QWidget* parent = nullptr, DocumentSources sources = {});

    QLineEdit* edAmount;
    QLineEdit* edPaid;
    QLineEdit* edOpen;
    TStamp* pnlZt;
    QString Stamp() const;

    void IniRecord() override;

private:
    const HistoryDesc& desc_;
};

class TfrmCgFkgc : public TfrmDocumentHistory {
    Q_OBJECT
public:
    explicit TfrmCgFkgc(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmDocumentHistory(SettlementHistoryOf(PurchaseSide()), parent, sources) {}
};

class TfrmXsSkgc : public TfrmDocumentHistory {
    Q_OBJECT
public:
    explicit TfrmXsSkgc(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmDocumentHistory(SettlementHistoryOf(SalesSide()), parent, sources) {}
};

class TfrmXsThgc : public TfrmDocumentHistory {
    Q_OBJECT
public:
    explicit TfrmXsThgc(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmDocumentHistory(OrderDeliveriesHistory(), parent, sources) {}
};

// The list of saved documents of one trade kind (采购订单总表 …) with the
// lines of the current one under it and the current header as a card beside.
class TfrmTradeList : public TfrmComDclbzb {
    Q_OBJECT
public:
    TfrmTradeList(const TradeDesc& desc, QWidget* parent = nullptr);

    const TradeDesc& Desc() const { return desc_; }
    QString MasterQuery() const override;
    QString DetailQuery(qint64 headerId) const override;
    TfrmComDj* CreateDocument() override;

private:
    const TradeDesc& desc_;
};

class TfrmCgddzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmCgddzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("CGDDZB")), parent) {}
};

class TfrmCgshzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmCgshzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("CGSHZB")), parent) {}
};

class TfrmCgthzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmCgthzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("CGTHZB")), parent) {}
};

class TfrmXsddzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmXsddzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("XSDDZB")), parent) {}
};

class TfrmXskdzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmXskdzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("XSKDZB")), parent) {}
};

class TfrmXsthzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmXsthzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("XSTHZB")), parent) {}
};

} // namespace sylvar::client

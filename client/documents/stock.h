#pragma once
// The stock documents: materials issued (领料单) and returned (退料单), finished
// goods put into a warehouse (产品进仓单), stock counts (库存盘点单), transfers
// between warehouses (仓库调拨单), other stock changes (其它库存变动) and cost
// adjustments (存货调价单), with their lists. They are one document class and
// one list class; a StockDesc row names what differs between the kinds: the
// header boxes, the settings, how a line's price follows the goods typed and
// which stock warning a new line's quantity may give. The tables, prefix,
// captions and window names are the kind's (store/documents.h).

#include "client/data/stock_documents.h"
#include "client/documents/comdczb.h"
#include "client/documents/comdj.h"
#include "client/documents/dispatcher.h"

#include <QKeySequence>
#include <QList>

#include <functional>
#include <optional>

class QComboBox;

namespace sylvar::store {
struct DocumentKind;
}

namespace sylvar::client {

class TfrmStockDoc;
class TfrmStockList;

// How a line's price follows the goods typed on it.
enum class PriceOnEntry {
    Always,   // DJ := the good's average cost, whatever was typed before
    WhenZero, // DJ := the average cost only while DJ is 0: a price typed first is kept
    Revalue,  // SL := the stock over all warehouses, JDJ := DJ := the average cost
};

// The advisory warning a quantity typed on a new line may give, against the
// good's stock over all warehouses. It never stops the entry.
enum class StockCheck {
    None,
    Falls, // the stock would turn negative, else fall below the lower limit (XX)
    Rises, // the stock would rise above the upper limit (SX)
};

// Makes a kind's document window, over the data module's sources unless
// others are given.
struct NewStockDocument {
    using Make = TfrmStockDoc* (*)(QWidget* parent, DocumentSources sources);
    NewStockDocument(Make make) : make_(make) {}
    TfrmStockDoc* operator()(QWidget* parent, DocumentSources sources = {}) const { return make_(parent, sources); }

private:
    Make make_;
};

struct StockDesc {
    const char* headerTable; // "LLZB": the kind of document
    QList<HeaderBox> boxes;
    const char* zbToMxFields;
    const char* zbMustFields;
    const char* mxMustFields;
    PriceOnEntry price;
    StockCheck check;
    const char* checkVerb; // "领料后": the start of the kind's warnings
    NewStockDocument newDocument;
    TfrmStockList* (*newList)(QWidget* parent);

    const store::DocumentKind& Kind() const;
};

// Every stock kind's row, in the order of the 仓库 menu.
const QList<StockDesc>& StockDescs();
// The row of a header table (LLZB); raises std::logic_error for any other.
const StockDesc& StockDescOf(const QString& headerTable);

// Registers the stock documents and their lists under the kinds' window names,
// and the viewers of the type texts of report rows that open the documents.
void RegisterStockWindows();

class TfrmStockDoc : public TfrmComDj {
    Q_OBJECT
public:
    TfrmStockDoc(const StockDesc& desc, QWidget* parent = nullptr, DocumentSources sources = {});

    const StockDesc& Desc() const { return desc_; }
    const store::DocumentKind& Kind() const { return desc_.Kind(); }

    void IniRecord() override;
    void sZbDataChange(Field* field) override;
    void ZbBeforePost(ClientDataSet& dataSet) override;
    void sMxDataChange(Field* field) override;
    void MxBeforePost(ClientDataSet& dataSet) override;
    void TotalField(QChar kind, Field* field) override;

protected:
    // A good entered on the current line (typed or picked): fills the line.
    virtual void GoodsEntered(const StockGoods& goods);
    // A kind of other stock change chosen in the header: its direction and texts.
    virtual void ChangeTypeChosen(const std::optional<StockChangeType>& type);

private:
    void goodsTyped(const QString& code);
    void checkQuantity();
    void updateGiveBackPrice();
    void checkTransfer(ClientDataSet& header);
    // A line's share of the header total: SL × DJ, or SL × (DJ − JDJ), in cents.
    double lineAmount(double sl, double dj, double jdj) const;

    const StockDesc& desc_;
};

// 领料单, the model of the family.
class TfrmLl : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmLl(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmStockDoc(StockDescOf(QStringLiteral("LLZB")), parent, sources) {}
};

class TfrmTl : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmTl(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmStockDoc(StockDescOf(QStringLiteral("TLZB")), parent, sources) {}
};

class TfrmCpjc : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmCpjc(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmStockDoc(StockDescOf(QStringLiteral("CPJCZB")), parent, sources) {}
};

class TfrmKcpd : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmKcpd(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmStockDoc(StockDescOf(QStringLiteral("KCPDZB")), parent, sources) {}
};

class TfrmChtj : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmChtj(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmStockDoc(StockDescOf(QStringLiteral("CHTJZB")), parent, sources) {}
};

class TfrmCkdb : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmCkdb(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmStockDoc(StockDescOf(QStringLiteral("CKDBZB")), parent, sources) {}
};

// 其它库存变动. Goods of a type that needs return are given back later against
// the document (退还过程, the kind's give-back records); what that process
// reads of the document is here.
class TfrmQtkcbd : public TfrmStockDoc {
    Q_OBJECT
public:
    explicit TfrmQtkcbd(QWidget* parent = nullptr, DocumentSources sources = {});

    QAction* aTh; // 退还过程(&T): what has come back of the goods (TfrmThgc)

    QComboBox* cbType() const { return Combo(QStringLiteral("QTKCBDLXID")); }
    // The header's kind of change, none before one is chosen.
    std::optional<StockChangeType> ChangeType() const;
    // Whether the goods of the document are to be given back (the type's THBZ).
    bool NeedsGiveBack() const;

    void SetButton() override;
    // Saves the document first (asked when it has changes), then opens the
    // return process on it; saves again when that closes, so the lines show
    // what came back.
    void aThExecute();

protected:
    void ChangeTypeChosen(const std::optional<StockChangeType>& type) override;
    // The return process on this document (a test records it instead).
    virtual void ShowReturnProcess();
};

// The list of saved documents of one stock kind (领料单总表 …), with the lines
// of the current one under it.
class TfrmStockList : public TfrmComDczb {
    Q_OBJECT
public:
    TfrmStockList(const StockDesc& desc, QWidget* parent = nullptr);

    const StockDesc& Desc() const { return desc_; }
    QString MasterQuery() const override;
    QString DateColumn() const override;
    QString ListOrder() const override;
    QString DetailQuery(qint64 headerId) const override;
    TfrmComDj* CreateDocument() override;

private:
    const StockDesc& desc_;
};

class TfrmLlzb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmLlzb(QWidget* parent = nullptr) : TfrmStockList(StockDescOf(QStringLiteral("LLZB")), parent) {}
};

class TfrmTlzb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmTlzb(QWidget* parent = nullptr) : TfrmStockList(StockDescOf(QStringLiteral("TLZB")), parent) {}
};

class TfrmCpjczb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmCpjczb(QWidget* parent = nullptr) : TfrmStockList(StockDescOf(QStringLiteral("CPJCZB")), parent) {}
};

class TfrmKcpdzb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmKcpdzb(QWidget* parent = nullptr) : TfrmStockList(StockDescOf(QStringLiteral("KCPDZB")), parent) {}
};

class TfrmChtjzb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmChtjzb(QWidget* parent = nullptr) : TfrmStockList(StockDescOf(QStringLiteral("CHTJZB")), parent) {}
};

class TfrmCkdbzb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmCkdbzb(QWidget* parent = nullptr) : TfrmStockList(StockDescOf(QStringLiteral("CKDBZB")), parent) {}
};

class TfrmQtkcbdzb : public TfrmStockList {
    Q_OBJECT
public:
    explicit TfrmQtkcbdzb(QWidget* parent = nullptr)
        : TfrmStockList(StockDescOf(QStringLiteral("QTKCBDZB")), parent) {}
};

} // namespace sylvar::client

#pragma once
// The document kinds: for each kind of document (采购收货, 领料, …) its tables,
// providers, number prefix, captions, party, stock legs, menu command and
// windows. The table catalogue, the server's providers, posting rules and
// consistency check, the client's data module and document numbers, and the
// report sources all read this one table; no other list of kinds exists.
// Like the catalogue it has no engine dependency, so client and server read it
// alike.

#include <QList>
#include <QString>
#include <QStringList>

namespace sylvar::store {

// The business partner a document is made out to.
enum class Party {
    None,
    Supplier, // GYS, by the header's GYSID
    Customer, // KH, by the header's KHID
};

// What a document does. Places that treat several kinds alike (purchases and
// sales mirror each other) go by the role, never by a table name.
enum class DocumentRole {
    Order,       // goods promised by or to the party; moves nothing
    Goods,       // goods received from the supplier or delivered to the customer, paid at once or owed
    Return,      // goods given back to the supplier or by the customer
    Settlement,  // money that settles the party's goods documents, line by line
    Stock,       // goods moved within the business
    Revaluation, // sets the average cost of goods
    Money,       // money spent or received, broken down by category
    Transfer,    // money moved between two accounts
};

// How the amount of a line comes about. The header total JE is the sum of
// its lines' amounts, each rounded to the cent, unless the kind has None.
enum class LineAmount {
    None,     // no lines, or lines that allocate the header's money to other documents
    Priced,   // SL × DJ × NSL / 100
    Costed,   // SL × DJ
    Revalued, // (DJ − JDJ) × SL: the change in value of the stock held
    Entered,  // JE as typed
};

// A warehouse the lines move goods through: a header column that the client
// copies into every line under the same name, and the way the goods go
// (+1 they enter, -1 they leave).
struct StockLeg {
    QString warehouse;
    int sign = 1;
};

// Goods given back against the lines of a document (退还过程): records of a
// table of their own, keyed by the header like lines, shown in a window of
// their own. Each line keeps the quantity given back so far and moves stock
// only for the rest.
struct GiveBack {
    QString table;        // "THGC"; empty: the kind has none
    QString provider;     // "pThgc"
    QString title;        // "退还过程"
    QString lineColumn;   // "THSL", on the lines
    QStringList captions; // type captions of report rows that open them
    QString window;       // "frmThgc"
    QString viewMessage;  // as the kind's, for the give-back records
};

struct DocumentKind {
    DocumentRole role = DocumentRole::Stock;
    QString caption;        // "采购收货": the kind's name, as its menu item reads
    QString title;          // "采购收货单": the document window's caption and the header table's name
    QString stem;           // "Cgsh": providers, datasets and windows are named after it
    QString headerTable;    // "CGSHZB"
    QString lineTable;      // "CGSH"; empty: a header without lines
    QString headerProvider; // "pCgshzb"; the client's dataset is the name without the "p"
    QString lineProvider;   // "pCgsh"; empty without lines
    QString prefix;         // "CS": document numbers; empty: the kind is not numbered
    Party party = Party::None;
    QString partyColumn;    // "GYSID" or "KHID"; empty without a party
    QList<StockLeg> stock;  // empty: the kind moves no goods
    // A header column, copied into the lines, whose value 1 turns every leg
    // into an issue (CRLX); empty: the legs go their own way.
    QString direction;
    // Which way the money of the document goes through its account (ZHID):
    // -1 out, +1 in, 0 no account. For goods and returns only when the
    // document is settled in cash.
    int money = 0;
    LineAmount lineAmount = LineAmount::None;
    // Type captions (LX) of report rows that open a document of this kind in
    // `window`. Journal captions the kind does not list open nothing ("库存调整"
    // of stock counts, "存货调价" of cost adjustments).
    QStringList captions;
    // Shown instead of the error when a report row's document cannot be read
    // for viewing: where to look for it ("要查看领料单，请在“领料”状态下查询");
    // empty for a kind whose window reads its record itself.
    QString viewMessage;
    QString command;    // "mnuCgsh": the menu command that opens the list
    QString listWindow; // "frmCgshzb"
    QString window;     // "frmCgsh": the window that shows one document
    GiveBack giveBack;
    QString noun;   // "purchase receipt": how the server's diagnostics name one
    QString plural; // "purchase receipts"

    QString headerDataSet() const { return headerProvider.mid(1); }
    QString lineDataSet() const { return lineProvider.mid(1); }
    bool numbered() const { return !prefix.isEmpty(); }
    bool hasLines() const { return !lineTable.isEmpty(); }
    // The window a report row with this type caption opens: the document
    // window, the give-back window, or empty for a caption of another kind.
    QString windowFor(const QString& text) const;
};

// Every kind: purchases, sales, stock, then cash.
const QList<DocumentKind>& documentKinds();
// The kind whose header, line or give-back table has that name (any letter case), or nullptr.
const DocumentKind* findDocumentKind(const QString& table);
// The kind of a party in a role (the supplier's Goods: 采购收货), or nullptr.
const DocumentKind* findDocumentKind(Party party, DocumentRole role);
// The kind a report row's type caption opens, compared exactly, or nullptr.
const DocumentKind* documentKindOfCaption(const QString& caption);

// "GYS" or "KH"; empty for Party::None.
QString partyTable(Party party);

} // namespace sylvar::store

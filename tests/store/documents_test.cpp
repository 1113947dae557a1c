// The document kinds against the catalogue and the menu they name: every
// table, column and command a kind refers to exists, every document table
// belongs to a kind, and the type captions open what reports expect.

#include "common/menu_catalogue.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace sylvar::store;

namespace {

bool hasColumn(const QString& table, const QString& column) {
    const Table* t = findTable(table);
    return t && t->column(column);
}

} // namespace

TEST(DocumentKinds, NameTablesAndColumnsOfTheCatalogue) {
    QSet<QString> claimed;
    for (const DocumentKind& k : documentKinds()) {
        SCOPED_TRACE(k.caption.toStdString());
        const Table* header = findTable(k.headerTable);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->group, TableGroup::Document);
        EXPECT_EQ(header->key, QStringList{QStringLiteral("ID")});
        claimed.insert(k.headerTable);
        // Numbered kinds carry a two-letter prefix and a number column.
        EXPECT_EQ(k.numbered(), header->column(QStringLiteral("DJBH")) != nullptr);
        if (k.numbered()) {
            EXPECT_EQ(k.prefix.size(), 2);
            EXPECT_EQ(k.prefix, k.prefix.toUpper());
        }
        QStringList lineTables;
        if (k.hasLines())
            lineTables.append(k.lineTable);
        if (!k.giveBack.table.isEmpty())
            lineTables.append(k.giveBack.table);
        for (const QString& lines : lineTables) {
            const Table* t = findTable(lines);
            ASSERT_NE(t, nullptr) << lines.toStdString();
            EXPECT_EQ(t->key, (QStringList{"ZBID", "HH"})) << lines.toStdString();
            claimed.insert(lines);
        }
        if (k.party != Party::None) {
            EXPECT_TRUE(hasColumn(k.headerTable, k.partyColumn));
        }
        // Stock legs and the direction are header columns copied into every line.
        for (const StockLeg& leg : k.stock) {
            EXPECT_TRUE(hasColumn(k.headerTable, leg.warehouse)) << leg.warehouse.toStdString();
            EXPECT_TRUE(hasColumn(k.lineTable, leg.warehouse)) << leg.warehouse.toStdString();
            EXPECT_TRUE(leg.sign == 1 || leg.sign == -1);
        }
        if (!k.direction.isEmpty()) {
            EXPECT_TRUE(hasColumn(k.headerTable, k.direction));
            EXPECT_TRUE(hasColumn(k.lineTable, k.direction));
        }
        if (!k.giveBack.table.isEmpty()) {
            EXPECT_TRUE(hasColumn(k.lineTable, k.giveBack.lineColumn));
        }
        // Goods move through the lines, which then carry goods.
        if (!k.stock.isEmpty()) {
            EXPECT_TRUE(hasColumn(k.lineTable, QStringLiteral("HPID")));
        }
        // The line amount reads the columns the lines have.
        const QStringList needed = [&]() -> QStringList {
            switch (k.lineAmount) {
            case LineAmount::Priced:
                return {"SL", "DJ", "NSL"};
            case LineAmount::Costed:
                return {"SL", "DJ"};
            case LineAmount::Revalued:
                return {"SL", "DJ", "JDJ"};
            case LineAmount::Entered:
                return {"JE"};
            case LineAmount::None:
                break;
            }
            return {};
        }();
        for (const QString& c : needed)
            EXPECT_TRUE(hasColumn(k.lineTable, c)) << c.toStdString();
    }
    // And no document table is left without a kind.
    for (const Table& t : tables()) {
        if (t.group == TableGroup::Document) {
            EXPECT_TRUE(claimed.contains(t.name)) << t.name.toStdString();
        }
    }
}

TEST(DocumentKinds, FollowTheNamingOfProvidersMenusAndWindows) {
    QSet<QString> prefixes;
    for (const DocumentKind& k : documentKinds()) {
        SCOPED_TRACE(k.caption.toStdString());
        // "p" + the table's name in mixed case.
        EXPECT_EQ(k.headerProvider.toUpper(), u'P' + k.headerTable);
        EXPECT_EQ(k.headerDataSet(), k.headerProvider.mid(1));
        EXPECT_EQ(k.hasLines(), !k.lineProvider.isEmpty());
        if (k.hasLines()) {
            EXPECT_EQ(k.lineProvider.toUpper(), u'P' + k.lineTable);
        }
        // The menu item opens the list and reads as the kind.
        const sylvar::MenuItem* item = sylvar::findMenuItem(k.command);
        ASSERT_NE(item, nullptr) << k.command.toStdString();
        EXPECT_EQ(item->window, k.listWindow);
        EXPECT_EQ(item->caption, k.caption);
        EXPECT_FALSE(k.window.isEmpty());
        // Kinds number apart, except sales orders and deliveries, which share "XD".
        if (k.numbered() && prefixes.contains(k.prefix)) {
            EXPECT_EQ(k.prefix, QStringLiteral("XD"));
        }
        prefixes.insert(k.prefix);
    }
    // Each side has one kind in each trading role.
    for (const Party party : {Party::Supplier, Party::Customer}) {
        for (const DocumentRole role :
             {DocumentRole::Order, DocumentRole::Goods, DocumentRole::Return, DocumentRole::Settlement}) {
            const DocumentKind* k = findDocumentKind(party, role);
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->party, party);
            EXPECT_EQ(k->partyColumn, partyTable(party) + QStringLiteral("ID"));
        }
    }
    EXPECT_EQ(findDocumentKind(Party::None, DocumentRole::Goods), nullptr);
}

TEST(DocumentKinds, AreFoundByAnyOfTheirTables) {
    const struct {
        const char* table;
        const char* header; // of the kind found; empty: none
    } cases[] = {
        {"CGSHZB", "CGSHZB"}, {"cgsh", "CGSHZB"}, {"THGC", "QTKCBDZB"},
        {"YHCKQK", "YHCKQK"}, {"HP", ""},         {"", ""},
    };
    for (const auto& c : cases) {
        const DocumentKind* k = findDocumentKind(QString::fromLatin1(c.table));
        EXPECT_EQ(k ? k->headerTable : QString(), QString::fromLatin1(c.header)) << c.table;
    }
}

// A report row opens its document by its type caption, exactly as written;
// captions of the journals that name no document open nothing.
TEST(DocumentKinds, TypeCaptionsOpenTheirDocumentWindow) {
    const struct {
        const char* caption;
        const char* header; // nullptr: opens nothing
        const char* window;
    } cases[] = {
        {"挂帐销售", "XSKDZB", "frmXskd"},
        {"现金采购", "CGSHZB", "frmCgsh"},
        {"采购退货", "CGTHZB", "frmCgth"},
        {"销售收款", "XSSKZB", "frmXssk"},
        {"仓库调入", "CKDBZB", "frmCkdb"},
        {"仓库调出", "CKDBZB", "frmCkdb"},
        {"其它库存变动-减少", "QTKCBDZB", "frmQtkcbd"},
        {"其它库存变动-退还增加", "QTKCBDZB", "frmThgc"},
        {"退还过程", "QTKCBDZB", "frmThgc"},
        {"帐户转出", "YHCKQK", "frmYhckqkCk"},
        {"库存调整", nullptr, ""},
        {"存货调价", nullptr, ""},
        {"销售收款过程", nullptr, ""},
        {"挂帐销售 ", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        SCOPED_TRACE(c.caption);
        const DocumentKind* k = documentKindOfCaption(caption);
        if (!c.header) {
            EXPECT_EQ(k, nullptr);
            continue;
        }
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->headerTable, QString::fromLatin1(c.header));
        EXPECT_EQ(k->windowFor(caption), QString::fromLatin1(c.window));
    }
    // No caption opens two kinds.
    QSet<QString> seen;
    for (const DocumentKind& k : documentKinds()) {
        for (const QString& caption : k.captions + k.giveBack.captions) {
            EXPECT_FALSE(seen.contains(caption)) << caption.toStdString();
            seen.insert(caption);
        }
    }
}

// A report row whose document cannot be read says where to look for it
// instead; the transfer card reads its record itself and has nothing to say.
TEST(DocumentKinds, SayWhereToViewADocumentThatCannotBeRead) {
    for (const DocumentKind& k : documentKinds()) {
        SCOPED_TRACE(k.caption.toStdString());
        if (!k.captions.isEmpty()) {
            EXPECT_EQ(k.viewMessage.isEmpty(), k.role == DocumentRole::Transfer);
        }
        EXPECT_EQ(k.giveBack.viewMessage.isEmpty(), k.giveBack.captions.isEmpty());
    }
    // Not every message names its own kind.
    EXPECT_EQ(documentKindOfCaption(QStringLiteral("采购退货"))->viewMessage,
              QStringLiteral("要查看采购单，请在“采购收货”状态下查询"));
    EXPECT_EQ(documentKindOfCaption(QStringLiteral("退还过程"))->giveBack.viewMessage,
              QStringLiteral("要查看退还过程单，请在“退还过程”状态下查询"));
}

TEST(DocumentKinds, NameTheirTablesInTheCatalogue) {
    const struct {
        const char* table;
        const char* meaning;
    } cases[] = {
        {"CGSHZB", "采购收货单"},       {"CGSH", "采购收货明细"}, {"XSKDZB", "销售开单"},
        {"QTKCBD", "其它库存变动明细"}, {"THGC", "退还过程"},     {"YHCKQK", "银行存款/取款"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findTable(QString::fromLatin1(c.table))->meaning, QString::fromUtf8(c.meaning)) << c.table;
}

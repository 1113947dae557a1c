/*
 * Checks the provider catalogue against itself and against the store's tables and document kinds.
 * Every provider must have a 'p' name that matches its dataset and is unique regardless of case.
 * Table providers must have a base table whose columns include every key column, and a default
 * command that translates to a SELECT over all of that table's columns. Further checks cover which
 * columns may be edited, lookups by service and dataset, and that each document kind has header,
 * line, give-back and picker providers set up to agree with the kind.
 */
#include "server/providers.h"
#include "server/sql/translator.h"
#include "store/documents.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace sylvar::server;

TEST(Providers, NamesDatasetsTablesAndKeysAgreeWithTheCatalogue) {
    QSet<QString> seen;
    int reports = 0;
    // Names are compared in lower case, so two providers that differ only in case also count as
    // duplicates.
    for (const Provider& p : providers()) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_TRUE(p.name.startsWith(u'p'));
        EXPECT_EQ(p.dataset, p.name.mid(1));
        EXPECT_FALSE(seen.contains(p.name.toLower())) << "duplicate";
        seen.insert(p.name.toLower());
        // Report providers belong to the Report service and have no default command; exactly 53 of
        // them are expected.
        if (p.kind == ProviderKind::Report) {
            ++reports;
            EXPECT_EQ(p.service, Service::Report);
            EXPECT_TRUE(p.defaultCommand.isEmpty());
        }
        // Only Table providers need a base table, a key whose columns exist in it, and a default
        // command.
        if (p.kind != ProviderKind::Table)
            continue;
        ASSERT_NE(p.baseTable(), nullptr);
        EXPECT_FALSE(p.key.isEmpty());
        for (const QString& k : p.key)
            EXPECT_NE(p.baseTable()->column(k), nullptr) << k.toStdString();
        EXPECT_FALSE(p.defaultCommand.isEmpty());
    }
    EXPECT_EQ(reports, 53);
}

TEST(Providers, BalancesPasswordsAndDerivedColumnsAreNeverEditable) {
    const struct {
        const char* provider;
        const char* column;
        bool editable;
    } cases[] = {
        {"pKh", "QMJE", false}, {"pKh", "YXJE", true},      {"pKh", "aDQMC", false},  {"pGys", "QMJE", false},
        {"pZh", "QMJE", false}, {"pZh", "QCJE", true},      {"pHp", "JQJ", true},     {"pHp", "aZKCL", false},
        {"pCgshzb", "YFJE1", false}, {"pAppUser", "uPassword", false}, {"pAppUser", "uName", true},
        {"pTmp", "ID", false},  {"pHpCkXx", "MC", false},
    };
    // Each case looks the provider up in the Main service. The expected editability covers stored
    // balances such as QMJE, password and derived columns, the key of pTmp and a column of a view
    // provider, alongside ordinary editable columns.
    for (const auto& c : cases) {
        const Provider* p = findProvider(Service::Main, QString::fromLatin1(c.provider));
        ASSERT_NE(p, nullptr) << c.provider;
        EXPECT_EQ(p->isEditable(QString::fromLatin1(c.column)), c.editable) << c.provider << "." << c.column;
    }
}

TEST(Providers, LookupIsPerService) {
    // pKhXsHz is registered for the Report service only, so the Main lookup must find nothing.
    EXPECT_NE(findProvider(Service::Report, QStringLiteral("pKhXsHz")), nullptr);
    EXPECT_EQ(findProvider(Service::Main, QStringLiteral("pKhXsHz")), nullptr);
    EXPECT_EQ(findProviderByDataset(Service::Main, QStringLiteral("Kh"))->name, QStringLiteral("pKh"));
    // Some keys have more than one column: pHp also uses ITMP and pCgfkzb also uses SYJY. pAppUser
    // uses KeyAndChangedOld to match rows.
    EXPECT_EQ(findProvider(Service::Main, QStringLiteral("pHp"))->key, (QStringList{"ID", "ITMP"}));
    EXPECT_EQ(findProvider(Service::Main, QStringLiteral("pCgfkzb"))->key, (QStringList{"ID", "SYJY"}));
    EXPECT_EQ(findProvider(Service::Main, QStringLiteral("pAppUser"))->keyMatch, KeyMatch::KeyAndChangedOld);
}

// Every default command is of the client's dialect and returns at least the
// columns of its base table, which is what the provider declares.
TEST(Providers, DefaultCommandsTranslateAndCoverTheirTable) {
    for (const Provider& p : providers()) {
        if (p.defaultCommand.isEmpty())
            continue;
        SCOPED_TRACE(p.name.toStdString());
        sylvar::sql::Translation t;
        try {
            // A default command that fails to translate is reported as a failure for that
            // provider, and the loop moves on to the next provider.
            t = sylvar::sql::translate(p.defaultCommand);
        } catch (const sylvar::sql::SqlError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(t.kind, sylvar::sql::StatementKind::Select);
        QStringList names;
        // Column names are compared in upper case, so "Mc" in a command covers MC in the table.
        for (const auto& c : t.columns)
            names.append(c.name.toUpper());
        if (const sylvar::store::Table* table = p.baseTable()) {
            for (const sylvar::store::Column& c : table->columns) {
                // uPassword is the only column that a default command may leave out.
                if (c.name != QStringLiteral("uPassword")) {
                    EXPECT_TRUE(names.contains(c.name.toUpper())) << c.name.toStdString();
                }
            }
        }
    }
}

// Each document kind is served by its header and line providers over its own
// tables; the lines post when they move goods, settle other documents or set
// costs, and the pickers of each side list its orders and goods documents.
TEST(Providers, EveryDocumentKindHasItsProviders) {
    using sylvar::store::DocumentKind;
    using sylvar::store::DocumentRole;
    auto provider = [](const QString& name) { return findProvider(Service::Main, name); };
    for (const DocumentKind& k : sylvar::store::documentKinds()) {
        SCOPED_TRACE(k.caption.toStdString());
        const Provider* header = provider(k.headerProvider);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->kind, ProviderKind::Table);
        EXPECT_EQ(header->table, k.headerTable);
        EXPECT_TRUE(header->hasPostingRule);
        if (k.hasLines()) {
            const Provider* lines = provider(k.lineProvider);
            ASSERT_NE(lines, nullptr);
            EXPECT_EQ(lines->table, k.lineTable);
            EXPECT_EQ(lines->key, (QStringList{"ZBID", "HH"}));
            // A line provider is expected to have a posting rule exactly when its kind moves stock
            // or has the Settlement or Revaluation role.
            const bool posts = !k.stock.isEmpty() || k.role == DocumentRole::Settlement ||
                               k.role == DocumentRole::Revaluation;
            EXPECT_EQ(lines->hasPostingRule, posts);
        }
        if (!k.giveBack.table.isEmpty()) {
            const Provider* giveBack = provider(k.giveBack.provider);
            ASSERT_NE(giveBack, nullptr);
            EXPECT_EQ(giveBack->table, k.giveBack.table);
            EXPECT_FALSE(giveBack->hasPostingRule);
        }
        // Only kinds that have a party and the Order or Goods role need a picker. It is named p +
        // stem + Help and is a View whose command reads the header table under the alias M.
        if (k.party != sylvar::store::Party::None &&
            (k.role == DocumentRole::Order || k.role == DocumentRole::Goods)) {
            const Provider* picker = provider(QStringLiteral("p") + k.stem + QStringLiteral("Help"));
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->kind, ProviderKind::View);
            EXPECT_TRUE(picker->defaultCommand.contains(QStringLiteral("from %1 M").arg(k.headerTable)));
        }
    }
}

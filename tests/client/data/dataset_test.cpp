// The client dataset against a real server: states, the change log and its
// application, refused rows, packets, order, positions and events.

#include "fixture.h"

#include "common/values.h"

namespace sylvar::client::testing {
namespace {

// The DataSetTest fixture's helpers seed DQ, open it ordered by ID, and read its names in two
// ways: from the server, or from the client's local rows. Comparing the two shows which changes
// are still pending and which were applied.
class DataSetTest : public ClientTest {
protected:
    // Regions 1..n named R1..Rn.
    void regions(int n) {
        // The bound is inclusive, and %1 fills both placeholders. With n = 3 this inserts (1,
        // 'R1'), (2, 'R2') and (3, 'R3'); with n = 0 it inserts nothing.
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("insert into DQ (ID, MC) values (%1, 'R%1')").arg(i));
    }
    // Ordering by ID makes the zero-based record numbers follow the IDs after regions(): RecNo 0
    // is ID 1, and RecNo 1 is R2, as the tests rely on.
    ClientDataSet& dq() { return openWith(QStringLiteral("Dq"), QStringLiteral("select * from DQ order by ID")); }
    // This is a separate server query, so it shows only what ApplyUpdates has committed, never the
    // dataset's pending changes.
    QStringList serverNames() {
        QStringList names;
        FillListFromQuery(names, QStringLiteral("select MC from DQ order by ID"));
        return names;
    }
    // Reads the buffered rows by index with ValueAt instead of navigating, so the result reflects
    // local edits, inserts and deletions that have not been applied.
    QStringList localNames(ClientDataSet& d) {
        QStringList names;
        // RecordCount counts only the fetched rows; with more than one packet on the server, rows
        // not yet fetched are left out.
        for (int r = 0; r < d.RecordCount(); ++r)
            names.append(d.ValueAt(r, d.FieldByName(QStringLiteral("MC")).Index()).toString());
        return names;
    }
};

// One dataset walks through the change log. A cancelled edit logs nothing, and a posted edit logs
// one Modified change that keeps the server value as OldValue. Inserts and appends are placed
// locally, and deleting an unapplied row removes its insert instead of logging a deletion.
TEST_F(DataSetTest, EditInsertAppendDeleteAndCancelKeepAChangeLog) {
    regions(3);
    ClientDataSet& d = dq();
    // dq() leaves the freshly opened dataset in Browse; that is why the SetValue just below must
    // throw.
    ASSERT_EQ(d.State(), DataSetState::Browse);
    Field& mc = d.FieldByName(QStringLiteral("MC"));

    // A value cannot be set in browse state.
    EXPECT_THROW(mc.SetValue(QStringLiteral("x")), DataSetError);

    // The dataset opens on R1, so one Next makes R2 (RecNo 1) current.
    d.Next(); // R2
    d.Edit();
    EXPECT_EQ(d.State(), DataSetState::Edit);
    mc.SetValue(QStringLiteral("Second"));
    // Cancel restores the value from before Edit, so the field reads R2 again and the log stays
    // empty.
    d.Cancel();
    EXPECT_EQ(mc.AsString(), QStringLiteral("R2"));
    EXPECT_EQ(d.ChangeCount(), 0);

    d.Edit();
    mc.SetValue(QStringLiteral("Second"));
    d.Post();
    // CurrentUpdateStatus reports the current row's log entry; OldValue still holds the server's
    // R2 while the row shows Second.
    EXPECT_EQ(d.CurrentUpdateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(mc.OldValue().toString(), QStringLiteral("R2"));
    // Editing without changing anything logs nothing.
    d.First();
    d.Edit();
    d.Post();
    // The count is still 1, the edit of R2: an Edit followed by a Post with no value changed adds
    // no entry for R1.
    EXPECT_EQ(d.ChangeCount(), 1);

    // Insert goes before the current row, Append after the last.
    d.SetRecNo(1);
    // RecNo 1 is now the row holding Second, so the inserted row takes index 1 and pushes Second
    // to index 2.
    d.Insert();
    EXPECT_EQ(d.State(), DataSetState::Insert);
    EXPECT_EQ(d.RecNo(), 1);
    // The ID is set by hand here; nothing in this dataset fills it.
    d.FieldByName(QStringLiteral("ID")).SetValue(10);
    mc.SetValue(QStringLiteral("Inserted"));
    d.Post();
    // Append puts the row after the last one whatever row is current, which is why Appended ends
    // the list below.
    d.Append();
    d.FieldByName(QStringLiteral("ID")).SetValue(11);
    mc.SetValue(QStringLiteral("Appended"));
    d.Post();
    // A cancelled insert leaves no row.
    d.First();
    // Insert followed by Cancel must leave the list unchanged, which the comparison on the next
    // lines checks.
    d.Insert();
    d.Cancel();
    EXPECT_EQ(localNames(d),
              (QStringList{QStringLiteral("R1"), QStringLiteral("Inserted"), QStringLiteral("Second"),
                           QStringLiteral("R3"), QStringLiteral("Appended")}));

    // Delete R3; delete the appended row, which the server never saw.
    ASSERT_TRUE(d.Locate(QStringLiteral("MC"), {QStringLiteral("R3")}));
    // R3 was read from the server, so deleting it logs a deletion.
    d.Delete();
    ASSERT_TRUE(d.Locate(QStringLiteral("ID"), {11}));
    // ID 11 exists only as a pending insert, so deleting it drops that entry. This is why the
    // count is 3 and not 4.
    d.Delete();
    EXPECT_EQ(d.ChangeCount(), 3); // modified R2, inserted 10, deleted R3
    // Nothing has reached the server yet: it still holds the three seeded names.
    EXPECT_EQ(serverNames(), (QStringList{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")}));

    // The argument is the number of refused rows tolerated; 0 here. The return value is the number
    // of refused rows, so 0 means everything was applied and the log is emptied.
    EXPECT_EQ(d.ApplyUpdates(0), 0);
    EXPECT_EQ(d.ChangeCount(), 0);
    // The server orders by ID: 1 R1, 2 Second (the edited R2), 10 Inserted. R3 is gone.
    EXPECT_EQ(serverNames(), (QStringList{QStringLiteral("R1"), QStringLiteral("Second"), QStringLiteral("Inserted")}));
    // No message was shown, so no refused row needed reconciling.
    EXPECT_TRUE(messages.shown.isEmpty());

    // After the merge a later change is logged against the applied values.
    ASSERT_TRUE(d.Locate(QStringLiteral("ID"), {10}));
    d.Edit();
    mc.SetValue(QStringLiteral("Ten"));
    d.Post();
    // After a successful apply the applied values become the base, so the new change's OldValue is
    // Inserted.
    EXPECT_EQ(mc.OldValue().toString(), QStringLiteral("Inserted"));
    EXPECT_EQ(d.ApplyUpdates(0), 0);
    EXPECT_EQ(QueryScalar(QStringLiteral("select MC from DQ where ID = 10")).toString(), QStringLiteral("Ten"));
}

// An empty dataset has Bof and Eof both true. Delete refuses with a message naming the empty
// dataset, and Edit turns into Insert. A Required field with no value stops Post, and ReadOnly
// stops Append.
TEST_F(DataSetTest, EmptyAndReadOnlyDataSetsRefuseChanges) {
    ClientDataSet& d = dq();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.Bof() && d.Eof());
    try {
        d.Delete();
        FAIL() << "deleting from an empty dataset";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("empty dataset")));
    }
    // Editing an empty dataset starts a new row.
    d.Edit();
    EXPECT_EQ(d.State(), DataSetState::Insert);
    d.Cancel();

    // Required is set on the field object; MC gets no value, so Post throws, and the row stays in
    // Insert for the user to complete.
    d.FieldByName(QStringLiteral("MC")).Required = true;
    d.Append();
    d.FieldByName(QStringLiteral("ID")).SetValue(1);
    try {
        d.Post();
        FAIL() << "posting without a required value";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Field value required")));
    }
    EXPECT_EQ(d.State(), DataSetState::Insert);
    d.Cancel();

    // ReadOnly is a plain member, so switching it back on the next line restores normal editing.
    d.ReadOnly = true;
    EXPECT_THROW(d.Append(), DataSetError);
    d.ReadOnly = false;
}

// Rows the server refuses go to the reconcile handler: Yes re-reads the row and
// drops the change, No keeps every refused change pending. With no tolerance
// the server rolls the whole batch back, so the good row stays pending too.
TEST_F(DataSetTest, RefusedRowsFollowTheReconcileAnswer) {
    // answer is given to every reconcile question. questions is how many must be asked, localAfter
    // is the local rows compared after sorting, and pendingAfter is the change count left.
    struct Case {
        const char* name;
        MessageButton answer;
        qsizetype questions;
        QStringList localAfter;
        int pendingAfter;
    };
    // In both cases the same three changes are made: an edit of ID 3, a duplicate insert of ID 2,
    // and a deletion of R2.
    const Case cases[] = {
        // Row 3 is gone (re-read: removed); the duplicate 2 re-reads as the server's R2;
        // only the deletion of R2 is left.
        {"refresh", MessageButton::Yes, 2, {QStringLiteral("R1"), QStringLiteral("R2")}, 1},
        // The first No stops reconciling: all three changes stay.
        {"abort", MessageButton::No, 1, {QStringLiteral("R1"), QStringLiteral("Three"), QStringLiteral("Dup")}, 3},
    };
    // Each case clears DQ, reseeds it and opens a new dataset, so no log or row carries over
    // between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from DQ"));
        regions(3);
        ClientDataSet& d = dq();
        Field& mc = d.FieldByName(QStringLiteral("MC"));
        // Last makes R3 current, so the edit to Three is logged against ID 3.
        d.Last();
        d.Edit();
        mc.SetValue(QStringLiteral("Three"));
        d.Post();
        d.Append();
        // ID 2 already exists on the server, so this insert is refused as a duplicate.
        d.FieldByName(QStringLiteral("ID")).SetValue(2);
        mc.SetValue(QStringLiteral("Dup"));
        d.Post();
        d.SetRecNo(1); // R2
        d.Delete();
        // Removing row 3 behind the dataset's back makes the server refuse the edit of ID 3.
        exec(QStringLiteral("delete from DQ where ID = 3")); // another user

        messages.shown.clear();
        // One answer is queued per possible question; in the abort case the first No ends
        // reconciling. Clearing the queue after the apply keeps the unused answer out of the next
        // case.
        messages.answer(c.answer);
        messages.answer(c.answer);
        // Two rows are refused: the edit of the removed row 3 and the duplicate 2. With a
        // tolerance of 0, the deletion of R2 is rolled back with them.
        EXPECT_EQ(d.ApplyUpdates(0), 2);
        messages.answers.clear();
        // The rollback leaves R1 and R2 on the server in both cases; only row 3 is gone, because
        // of the outside delete.
        EXPECT_EQ(serverNames(), (QStringList{QStringLiteral("R1"), QStringLiteral("R2")}));
        // With Yes each refused row gets its own question, 2 in all; with No only the first is
        // asked.
        ASSERT_EQ(messages.shown.size(), c.questions);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("存盘错误"));
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("记录正被其他用户使用! 重试？"));
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.shown[0].buttons, MessageButtons(MessageButton::Yes | MessageButton::No));
        if (c.questions > 1) {
            EXPECT_EQ(messages.shown[1].text, QStringLiteral("已有重复资料! 重试？"));
        }
        // refresh: the two refused changes are dropped after re-reading, leaving only the deletion
        // of R2. abort: all 3 stay.
        EXPECT_EQ(d.ChangeCount(), c.pendingAfter);
        // Both lists are sorted because re-read rows may come back in a different position.
        QStringList names = localNames(d);
        names.sort();
        QStringList expected = c.localAfter;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// With wire::kAnyErrors as the tolerance, the good edit commits while the refused duplicate insert
// stays pending. OnReconcileError answers in place of a message box.
TEST_F(DataSetTest, ToleratedErrorsCommitTheRestAndKeepTheRefusedPending) {
    regions(2);
    ClientDataSet& d = dq();
    d.Append();
    d.FieldByName(QStringLiteral("ID")).SetValue(1); // duplicate
    d.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("Dup"));
    d.Post();
    d.First();
    d.Edit();
    d.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("One"));
    d.Post();
    // The handler gets the refused change's kind and new values. Returning Skip keeps the change
    // pending, which leaves the count at 1.
    d.OnReconcileError = [](ClientDataSet&, const ReconcileErrorInfo& info) {
        EXPECT_EQ(info.kind, ChangeKind::Insert);
        EXPECT_EQ(info.newValues.value(QStringLiteral("MC")).toString(), QStringLiteral("Dup"));
        return ReconcileAction::Skip;
    };
    // The return value is 1, the one refused row, even though the edit of ID 1 was committed.
    EXPECT_EQ(d.ApplyUpdates(wire::kAnyErrors), 1);
    EXPECT_EQ(serverNames(), (QStringList{QStringLiteral("One"), QStringLiteral("R2")}));
    EXPECT_EQ(d.ChangeCount(), 1);
    // CancelUpdates discards the pending duplicate locally. The applied edit is no longer in the
    // log, so One stays.
    d.CancelUpdates();
    EXPECT_EQ(d.ChangeCount(), 0);
    EXPECT_EQ(localNames(d), (QStringList{QStringLiteral("One"), QStringLiteral("R2")}));
}

// A header and its lines go in one request and one transaction: a refused line
// undoes the header too, and both stay pending.
TEST_F(DataSetTest, SeveralDataSetsApplyInOneTransaction) {
    regions(1);
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, 'Main')"));
    ClientDataSet& regionsSet = dq();
    ClientDataSet& stores = openWith(QStringLiteral("Ck"), QStringLiteral("select * from CK"));
    regionsSet.Append();
    regionsSet.FieldByName(QStringLiteral("ID")).SetValue(2);
    regionsSet.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("North"));
    regionsSet.Post();
    stores.Append();
    stores.FieldByName(QStringLiteral("ID")).SetValue(1); // duplicate
    stores.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("Again"));
    stores.Post();

    messages.answer(MessageButton::No);
    // One refused row, answered No, so both changes stay pending and the server keeps only R1.
    EXPECT_EQ(ApplyUpdatesTogether({&regionsSet, &stores}, 0), 1);
    EXPECT_EQ(serverNames(), QStringList{QStringLiteral("R1")});
    EXPECT_EQ(regionsSet.ChangeCount(), 1);
    EXPECT_EQ(stores.ChangeCount(), 1);

    // The refused CK row was appended, so Last makes it current for the fix.
    stores.Last();
    stores.FieldByName(QStringLiteral("ID")); // the refused row is still the last one
    stores.Edit();
    stores.FieldByName(QStringLiteral("ID")).SetValue(2);
    stores.Post();
    // The second call sends both pending changes again, and with no duplicate left both are
    // committed.
    EXPECT_EQ(ApplyUpdatesTogether({&regionsSet, &stores}, 0), 0);
    EXPECT_EQ(serverNames(), (QStringList{QStringLiteral("R1"), QStringLiteral("North")}));
    EXPECT_EQ(QueryScalar(QStringLiteral("select MC from CK where ID = 2")).toString(), QStringLiteral("Again"));
    EXPECT_EQ(regionsSet.ChangeCount() + stores.ChangeCount(), 0);
}

// The change log carries what the posting rules need: complete old rows, so
// that a changed line takes back its old effect before adding the new one.
TEST_F(DataSetTest, ADocumentSavedThroughTheClientIsPosted) {
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
    exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW) values (1, 'G1', 1, 'Bolt', 'pc')"));
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, 'Main')"));
    exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"));
    exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE) values (1, 'S1', 'Sup', 0, 0, 0)"));
    auto stock = [] { return QueryScalar(QStringLiteral("select JCS from HPKC where HPID = 1 and CKID = 1")).toDouble(); };
    auto payable = [] { return QueryScalar(QStringLiteral("select QMJE from GYS where ID = 1")).toDouble(); };

    // Neither table has rows at this point, so both datasets open empty but with their fields.
    ClientDataSet& header = openWith(QStringLiteral("Cgshzb"), QStringLiteral("select * from CGSHZB where ID > 0"));
    ClientDataSet& lines = openWith(QStringLiteral("Cgsh"), QStringLiteral("select * from CGSH where ZBID = 0"));
    const QDate day(2026, 3, 15);
    header.Append();
    // data->SetID gives the header its ID; the DJBH query below expects it to be 1.
    data->SetID(header);
    // NewDjbh builds the number from the prefix, the table and the day. For 2026-03-15 the
    // expected result is CS2603150001.
    header.FieldByName(QStringLiteral("DJBH")).SetValue(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day));
    header.FieldByName(QStringLiteral("RQ")).SetValue(day);
    header.FieldByName(QStringLiteral("GYSID")).SetValue(1);
    header.FieldByName(QStringLiteral("CKID")).SetValue(1);
    header.FieldByName(QStringLiteral("CGLX")).SetValue(2); // credit: the supplier's payable
    header.FieldByName(QStringLiteral("JE")).SetValue(50);
    header.FieldByName(QStringLiteral("YFJE")).SetValue(0);
    header.Post();
    lines.Append();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"ZBID", 1}, {"HH", 1}, {"RQ", day}, {"HPID", 1}, {"SL", 10}, {"DJ", 5}, {"CKID", 1}, {"NSL", 100},
             {"DDID", 0}})
        lines.FieldByName(QString::fromLatin1(name)).SetValue(value);
    lines.Post();
    // Header and lines go in one call, the header first; the return value 0 means nothing was
    // refused.
    ASSERT_EQ(ApplyUpdatesTogether({&header, &lines}, 0), 0);
    EXPECT_EQ(QueryScalar(QStringLiteral("select DJBH from CGSHZB where ID = 1")).toString(),
              QStringLiteral("CS2603150001"));
    // The line's SL of 10 raises stock from 0 to 10, and with CGLX 2 the header's JE of 50 becomes
    // the payable.
    EXPECT_EQ(stock(), 10);
    EXPECT_EQ(payable(), 50);

    lines.Edit();
    lines.FieldByName(QStringLiteral("SL")).SetValue(4);
    lines.Post();
    header.Edit();
    header.FieldByName(QStringLiteral("JE")).SetValue(20);
    header.Post();
    // The old rows in the log let the server take back the first effect before adding the new one:
    // stock 10 − 10 + 4 = 4, payable 50 − 50 + 20 = 20.
    ASSERT_EQ(ApplyUpdatesTogether({&header, &lines}, 0), 0);
    EXPECT_EQ(stock(), 4);
    EXPECT_EQ(payable(), 20);

    // Deleted lines first, then the header.
    lines.Delete();
    header.Delete();
    // For deletion the lines dataset is listed first, matching the comment above. Taking away the
    // remaining effects brings stock and payable back to 0.
    ASSERT_EQ(ApplyUpdatesTogether({&lines, &header}, 0), 0);
    EXPECT_EQ(stock(), 0);
    EXPECT_EQ(payable(), 0);
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from CGSHZB where ID > 0")));
}

// Another user saved a receipt under the same ID and number first: the
// server gives this one the next ones, and the datasets hold them as if read,
// so the next change finds the header and its lines by them.
TEST_F(DataSetTest, ADocumentWhoseIdAndNumberWereTakenMeanwhileHoldsTheOnesItWasSavedUnder) {
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
    exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW) values (1, 'G1', 1, 'Bolt', 'pc')"));
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, 'Main')"));
    exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"));
    exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE) values (1, 'S1', 'Sup', 0, 0, 0)"));
    auto stock = [] { return QueryScalar(QStringLiteral("select JCS from HPKC where HPID = 1 and CKID = 1")).toDouble(); };

    ClientDataSet& header = openWith(QStringLiteral("Cgshzb"), QStringLiteral("select * from CGSHZB where ID > 0"));
    ClientDataSet& lines = openWith(QStringLiteral("Cgsh"), QStringLiteral("select * from CGSH where ZBID = 0"));
    const QDate day(2026, 3, 15);
    header.Append();
    data->SetID(header);
    header.FieldByName(QStringLiteral("DJBH")).SetValue(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day));
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"RQ", day}, {"GYSID", 1}, {"CKID", 1}, {"CGLX", 2}, {"JE", 50}, {"YFJE", 0}})
        header.FieldByName(QString::fromLatin1(name)).SetValue(value);
    header.Post();
    // Two lines of SL 5 each, numbered 1 and 2 through HH, both pointing at header 1.
    for (int hh = 1; hh <= 2; ++hh) {
        lines.Append();
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"ZBID", 1}, {"HH", hh}, {"RQ", day}, {"HPID", 1}, {"SL", 5}, {"DJ", 5}, {"CKID", 1}, {"NSL", 100}})
            lines.FieldByName(QString::fromLatin1(name)).SetValue(value);
        lines.Post();
    }

    // Meanwhile another user saves a receipt under the same ID and number.
    const auto other = server.connect();
    // A raw ApplyRequest: one insert batch for pCgshzb with no old values. It has no lines, and
    // its JE of 0 leaves the payable untouched, and the trailing 0 is the tolerance.
    const wire::ApplyResult first = other->call(wire::ApplyRequest{
        {wire::Batch{QStringLiteral("pCgshzb"),
                     {wire::RowChange{wire::RowKind::Insert,
                                      {},
                                      {{"ID", 1}, {"DJBH", "CS2603150001"}, {"RQ", day}, {"GYSID", 1}, {"CKID", 1},
                                       {"CGLX", 2}, {"JE", 0.0}}}}}},
        0});
    ASSERT_EQ(first.errorCount, 0);

    // The apply succeeds even though ID 1 and the number are taken, because the server assigns the
    // next ones.
    ASSERT_EQ(ApplyUpdatesTogether({&header, &lines}, 0), 0);
    EXPECT_EQ(header.ChangeCount() + lines.ChangeCount(), 0);
    EXPECT_EQ(header.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(header.FieldByName(QStringLiteral("DJBH")).AsString(), QStringLiteral("CS2603150002"));
    // ReplacedValues lists each replaced field with the value sent and the value stored: ID went
    // from 1 to 2, then DJBH.
    ASSERT_EQ(header.ReplacedValues().size(), 2);
    EXPECT_EQ(header.ReplacedValues()[0].field, QStringLiteral("ID"));
    EXPECT_EQ(header.ReplacedValues()[0].sent.toLongLong(), 1);
    EXPECT_EQ(header.ReplacedValues()[0].value.toLongLong(), 2);
    EXPECT_EQ(header.ReplacedValues()[1].field, QStringLiteral("DJBH"));
    EXPECT_EQ(header.ReplacedValues()[1].value.toString(), QStringLiteral("CS2603150002"));
    ASSERT_EQ(lines.RecordCount(), 2);
    for (int r = 0; r < lines.RecordCount(); ++r)
        EXPECT_EQ(lines.ValueAt(r, lines.FieldByName(QStringLiteral("ZBID")).Index()).toLongLong(), 2) << r;
    EXPECT_EQ(lines.ReplacedValues().size(), 2);
    // Stock is 5 + 5 = 10 from the two lines; the other connection's header had no lines.
    EXPECT_EQ(stock(), 10);

    // The rows are found under the values they were saved with; a save that
    // replaces nothing leaves the lists empty.
    lines.First();
    lines.Edit();
    lines.FieldByName(QStringLiteral("SL")).SetValue(1);
    lines.Post();
    header.Edit();
    header.FieldByName(QStringLiteral("JE")).SetValue(30);
    header.Post();
    // Replaced lists are reset by every apply, so a save that replaces nothing leaves them empty.
    ASSERT_EQ(ApplyUpdatesTogether({&header, &lines}, 0), 0);
    EXPECT_TRUE(header.ReplacedValues().isEmpty());
    EXPECT_TRUE(lines.ReplacedValues().isEmpty());
    // Stock 10 − 5 + 1 = 6. The payable becomes 30 from this header alone, because the other
    // header's JE is 0.
    EXPECT_EQ(stock(), 6);
    EXPECT_EQ(QueryScalar(QStringLiteral("select JE from CGSHZB where ID = 2")).toDouble(), 30);
    EXPECT_EQ(QueryScalar(QStringLiteral("select QMJE from GYS where ID = 1")).toDouble(), 30);
}

// Rows arrive in packets of 50, the PacketRecords value restored at the end. With 120 rows, moving
// past row 50 fetches the next 50, and Locate keeps fetching until a match.
TEST_F(DataSetTest, PacketsAreFetchedWhenMovingPastTheLastRow) {
    regions(120);
    ClientDataSet& d = dq();
    EXPECT_EQ(d.RecordCount(), 50);
    EXPECT_TRUE(d.HasMoreRows());
    // RecNo 49 is the 50th and last fetched row, so moving there fetches nothing.
    d.SetRecNo(49);
    EXPECT_EQ(d.RecordCount(), 50);
    // Moving past the last fetched row fetches the second packet: 100 rows, current ID 51.
    d.Next();
    EXPECT_EQ(d.RecordCount(), 100);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 51);
    // Locating a row beyond the fetched ones fetches until it is found.
    EXPECT_TRUE(d.Locate(QStringLiteral("MC"), {QStringLiteral("R110")}));
    EXPECT_EQ(d.RecordCount(), 120);
    EXPECT_FALSE(d.HasMoreRows());
    d.Next();
    // Last here also reports Eof, and a further Next keeps it.
    d.Last();
    EXPECT_TRUE(d.Eof());
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 120);
    d.Next();
    EXPECT_TRUE(d.Eof());

    // Closing before the last packet frees the server's cursor; reopening starts over.
    d.Close();
    d.Open();
    EXPECT_EQ(d.RecordCount(), 50);
    d.Close();
    // PacketRecords -1 fetches all 120 rows on Open; the value is set back to 50 afterwards.
    d.PacketRecords = -1;
    d.Open();
    EXPECT_EQ(d.RecordCount(), 120);
    d.PacketRecords = 50;
}

// Refresh re-reads the rows and keeps the record number. A pending change makes it throw, and a
// Close followed by an Open with new command text drops the log.
TEST_F(DataSetTest, RefreshKeepsThePositionAndRefusesPendingChanges) {
    regions(3);
    ClientDataSet& d = dq();
    d.SetRecNo(2);
    exec(QStringLiteral("update DQ set MC = 'Changed' where ID = 3"));
    d.Refresh();
    EXPECT_EQ(d.RecNo(), 2);
    EXPECT_EQ(d.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("Changed"));

    d.Edit();
    d.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("Mine"));
    // Refresh first posts the open edit and then finds a pending change in the log, so it refuses.
    EXPECT_THROW(d.Refresh(), DataSetError); // posts, then finds a pending change

    // Reopening with a new command text drops the change log.
    d.Close();
    d.CommandText = QStringLiteral("select * from DQ where ID < 3 order by ID");
    d.Open();
    // With ID < 3 only IDs 1 and 2 come back, and the earlier edit is gone from the log.
    EXPECT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(d.ChangeCount(), 0);
}

// Rows (ID, XH, MC): 1 (2, b), 2 (1, a), 3 (2, a), 4 (1, c). SortBy's second list names the fields
// sorted descending, as the expected orders show.
TEST_F(DataSetTest, LocalOrderLocateAndBookmarks) {
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 2, 'b')"));
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (2, 1, 'a')"));
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (3, 2, 'a')"));
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (4, 1, 'c')"));
    ClientDataSet& d = openWith(QStringLiteral("Ck"), QStringLiteral("select * from CK order by ID"));
    auto ids = [&d] {
        QList<qint64> out;
        for (int r = 0; r < d.RecordCount(); ++r)
            out.append(d.ValueAt(r, d.FieldByName(QStringLiteral("ID")).Index()).toLongLong());
        return out;
    };
    d.SetRecNo(2); // ID 3
    const Bookmark mark = d.GetBookmark();
    // XH descending, then MC ascending: XH 2 gives 3 (a) then 1 (b); XH 1 gives 2 (a) then 4 (c).
    // Result: 3, 1, 2, 4.
    d.SortBy({QStringLiteral("XH"), QStringLiteral("MC")}, {QStringLiteral("XH")});
    EXPECT_EQ(ids(), (QList<qint64>{3, 1, 2, 4}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 3); // the current row stays current
    // MC ascending with ID descending: the a rows are 3 then 2, then 1 (b), then 4 (c).
    d.SortBy({QStringLiteral("MC"), QStringLiteral("ID")}, {QStringLiteral("ID")});
    EXPECT_EQ(ids(), (QList<qint64>{3, 2, 1, 4}));
    // Bookmarks survive sorting.
    d.Last();
    EXPECT_TRUE(d.BookmarkValid(mark));
    d.GotoBookmark(mark);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    // The order survives a refresh; the rows are new ones.
    d.Refresh();
    EXPECT_EQ(ids(), (QList<qint64>{3, 2, 1, 4}));
    EXPECT_FALSE(d.BookmarkValid(mark));

    // The field list is separated by ';'. Ignoring case, (2, 'B') matches ID 1 (2, b); without the
    // option, 'B' finds nothing.
    EXPECT_TRUE(d.Locate(QStringLiteral("XH;MC"), {2, QStringLiteral("B")}, {.caseInsensitive = true}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_FALSE(d.Locate(QStringLiteral("MC"), {QStringLiteral("B")}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 1); // no match: no move
    // Sorting by a field the dataset lacks throws DataSetError.
    EXPECT_THROW(d.SortBy({QStringLiteral("NOPE")}), DataSetError);
}

// A new row's starting values: set in OnNewRecord, they are what the row was
// made with, so no check, reaction or notice runs for each; the row is then
// announced whole. Anywhere else the call is an ordinary SetValue.
TEST_F(DataSetTest, StartingValuesOfANewRowRunNoReactions) {
    regions(1);
    ClientDataSet& d = dq();
    DataSource source(QStringLiteral("sDq"));
    source.SetDataSet(&d);
    QStringList log;
    // dataChanged passes a null field when the whole row changed, which is logged as "row".
    QObject::connect(&source, &DataSource::dataChanged, [&log](Field* f) {
        log.append(f ? QStringLiteral("changed ") + f->FieldName() : QStringLiteral("row"));
    });
    Field& id = d.FieldByName(QStringLiteral("ID"));
    id.OnChange = [&log](Field&) { log.append(QStringLiteral("OnChange")); };
    id.OnValidate = [](Field&, const QVariant& v) {
        if (v.toInt() < 0)
            throw DataSetError(QStringLiteral("negative"));
    };
    d.OnNewRecord = [](ClientDataSet& ds) { ds.FieldByName(QStringLiteral("ID")).SetInitialValue(QStringLiteral("7")); };
    d.Append();
    // The string "7" is stored as the field's integer type, qint64 7.
    EXPECT_EQ(id.Value(), QVariant(qint64(7))) << "converted to the field's type";
    EXPECT_EQ(log, QStringList{QStringLiteral("row")});

    log.clear();
    id.SetInitialValue(8);
    // Outside OnNewRecord, OnChange runs first and then the field's dataChanged notice.
    EXPECT_EQ(log, (QStringList{QStringLiteral("OnChange"), QStringLiteral("changed ID")}));
    // The value goes through OnValidate here, and -1 is rejected by the negative check.
    EXPECT_THROW(id.SetInitialValue(-1), DataSetError);
    d.Cancel();
}

// Every before/after event appends its name to the log. The expected list fixes the order of the
// events for insert, post, scroll, edit, cancel and delete. It also shows how a window swaps in
// its own events and restores the saved ones.
TEST_F(DataSetTest, EventsRunInOrderAndAreSavedAndRestored) {
    regions(2);
    ClientDataSet& d = dq();
    QStringList log;
    auto note = [&log](const char* what) { return [&log, what](ClientDataSet&) { log.append(QString::fromLatin1(what)); }; };
    d.BeforeInsert = note("BeforeInsert");
    d.AfterInsert = note("AfterInsert");
    d.OnNewRecord = [&log](ClientDataSet& ds) {
        log.append(QStringLiteral("OnNewRecord"));
        ds.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("default"));
    };
    d.BeforePost = note("BeforePost");
    d.AfterPost = note("AfterPost");
    d.BeforeScroll = note("BeforeScroll");
    d.AfterScroll = note("AfterScroll");
    d.BeforeDelete = note("BeforeDelete");
    d.AfterDelete = note("AfterDelete");
    d.BeforeCancel = note("BeforeCancel");
    d.AfterCancel = note("AfterCancel");
    d.BeforeEdit = note("BeforeEdit");
    d.AfterEdit = note("AfterEdit");

    d.Append();
    EXPECT_EQ(d.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("default"));
    // IDs 1 and 2 exist, so 3 keeps the append valid when First posts it.
    d.FieldByName(QStringLiteral("ID")).SetValue(3);
    // The order above shows it: Append sends BeforeScroll before OnNewRecord and AfterScroll after
    // AfterInsert. Delete sends BeforeScroll and AfterScroll around AfterDelete.
    d.First(); // posts before moving
    d.Edit();
    d.Cancel();
    d.Delete();
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit",
                                "BeforeCancel", "AfterCancel", "BeforeDelete", "BeforeScroll", "AfterDelete",
                                "AfterScroll"}));

    // A before-event that throws stops the operation.
    d.BeforeEdit = [](ClientDataSet&) { throw DataSetError(QStringLiteral("stop")); };
    // The throw stops Edit before the state changes, so the dataset stays in Browse.
    EXPECT_THROW(d.Edit(), DataSetError);
    EXPECT_EQ(d.State(), DataSetState::Browse);

    // A window borrows the dataset: saves, installs its own, restores.
    d.FieldByName(QStringLiteral("MC")).OnChange = [&log](Field&) { log.append(QStringLiteral("module change")); };
    // The saved set includes the field's OnChange, since "module change" comes back after the
    // restore.
    const SavedDataSetEvents saved = SaveDataSetEvents(d);
    // Assigning through the DataSetEvents base clears all dataset events. The field's OnChange is
    // replaced on the next lines.
    static_cast<DataSetEvents&>(d) = DataSetEvents{};
    d.BeforePost = note("window BeforePost");
    d.FieldByName(QStringLiteral("MC")).OnChange = [&log](Field&) { log.append(QStringLiteral("window change")); };
    log.clear();
    d.Edit();
    d.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("x"));
    d.Post();
    // Only the window's handlers run; the cleared AfterEdit and AfterPost stay silent.
    EXPECT_EQ(log, (QStringList{"window change", "window BeforePost"}));

    // Restoring also brings back the throwing BeforeEdit, so it is cleared before editing again.
    // That is why the log starts with AfterEdit.
    RestoreDataSetEvents(d, saved);
    d.BeforeEdit = nullptr;
    log.clear();
    d.Edit();
    d.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("y"));
    d.Post();
    d.Next();
    EXPECT_EQ(log, (QStringList{"AfterEdit", "module change", "BeforePost", "AfterPost", "BeforeScroll",
                                "AfterScroll"}));
}

// Fields opened with empty command text get their label, type, formats, alignment and size from
// the catalogue. SetText parses grouped numbers, and a date only in the displayed form.
TEST_F(DataSetTest, FieldsTakeCaptionsFormatsAndTypesFromTheCatalogue) {
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
    exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, HPSXID, JJ, QCJE, ZT) "
                        "values (1, 'G1', 1, 'Bolt', 1, 1234.5, 0.004, true)"));
    exec(QStringLiteral("insert into YG (ID, BH, XM, CSRQ) values (1, 'E1', 'Li', #1990-02-03#)"));
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QString());
    Field& jj = hp.FieldByName(QStringLiteral("JJ"));
    EXPECT_EQ(jj.DisplayLabel, QStringLiteral("最近进价"));
    EXPECT_EQ(jj.DataType(), FieldType::Float);
    // Display text groups thousands while EditText does not; QCJE 0.004 is shown to two decimals
    // as 0.00.
    EXPECT_EQ(jj.DisplayText(), QStringLiteral("1,234.5"));
    EXPECT_EQ(jj.EditText(), QStringLiteral("1234.5"));
    EXPECT_EQ(hp.FieldByName(QStringLiteral("QCJE")).DisplayText(), QStringLiteral("0.00"));
    EXPECT_EQ(hp.FieldByName(QStringLiteral("ZT")).DisplayText(), QStringLiteral("√"));
    EXPECT_EQ(jj.Alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(hp.FieldByName(QStringLiteral("PM")).Size, 40);

    hp.Edit();
    jj.SetText(QStringLiteral("1,000.25"));
    EXPECT_DOUBLE_EQ(jj.AsFloat(), 1000.25);
    // Text that is not a number throws ConversionError, and empty text sets the field to null.
    EXPECT_THROW(jj.SetText(QStringLiteral("abc")), ConversionError);
    jj.SetText(QString());
    EXPECT_TRUE(jj.IsNull());
    hp.Cancel();

    ClientDataSet& yg = openWith(QStringLiteral("Yg"), QString());
    Field& born = yg.FieldByName(QStringLiteral("CSRQ"));
    EXPECT_EQ(born.DataType(), FieldType::Date);
    EXPECT_EQ(born.DisplayText(), QStringLiteral("1990-02-03"));
    yg.Edit();
    born.SetText(QStringLiteral("2001-12-31"));
    EXPECT_EQ(born.AsDate(), QDate(2001, 12, 31));
    try {
        // Only the year-month-day form shown by DisplayText is accepted; another form throws
        // DataSetError.
        born.SetText(QStringLiteral("31.12.2001"));
        FAIL() << "a date in another form";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("not a valid date")));
    }
    yg.Post();
    // Applying commits the date; the query reads it back from the server.
    EXPECT_EQ(yg.ApplyUpdates(0), 0);
    EXPECT_EQ(QueryScalar(QStringLiteral("select CSRQ from YG where ID = 1")).toDate(), QDate(2001, 12, 31));
}

} // namespace
// Lines keyed by their number: renumbering in any order of editing reaches the
// server without two lines meeting on one number, and no line is deleted and
// inserted again.
TEST_F(DataSetTest, RenumberedLinesAreSentSoNoStepMeetsANumberStillHeld) {
    // Each case rebuilds three FYKZ lines numbered by HH, edits them and applies the change with a
    // tolerance of 0. A second dataset reads the lines back, and each case must show HH 1..n with
    // the expected ZY order.
    exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '01', 'c', false)"));
    struct Case {
        const char* what;
        std::function<void(ClientDataSet&)> edit;
        QStringList lines; // ZY by HH after the save
    };
    // Numbers the visible rows 1..n in order and edits only rows whose HH differs. For the middle
    // insert this gives new 2, b 3, c 4; b's new 3 is still held by c until c moves to 4.
    auto renumber = [](ClientDataSet& d) {
        int n = 0;
        for (d.First(); !d.Eof(); d.Next()) {
            ++n;
            if (d[QStringLiteral("HH")].toInt() != n) {
                d.Edit();
                d.FieldByName(QStringLiteral("HH")).SetValue(n);
                d.Post();
            }
        }
    };
    const Case cases[] = {
        {"line 2 of 3 deleted",
         [&](ClientDataSet& d) {
             d.SetRecNo(1);
             d.Delete();
             renumber(d);
         },
         {QStringLiteral("a"), QStringLiteral("c")}},
        {"line 3 edited before line 2 is deleted",
         [&](ClientDataSet& d) {
             d.SetRecNo(2);
             d.Edit();
             d.FieldByName(QStringLiteral("ZY")).SetValue(QStringLiteral("c2"));
             d.Post();
             d.SetRecNo(1);
             d.Delete();
             renumber(d);
         },
         {QStringLiteral("a"), QStringLiteral("c2")}},
        {"a line inserted in the middle",
         [&](ClientDataSet& d) {
             d.SetRecNo(1);
             d.Insert();
             d.FieldByName(QStringLiteral("ZBID")).SetValue(1);
             d.FieldByName(QStringLiteral("SRZCLBID")).SetValue(1);
             d.FieldByName(QStringLiteral("HH")).SetValue(0);
             d.FieldByName(QStringLiteral("ZY")).SetValue(QStringLiteral("new"));
             d.Post();
             renumber(d);
         },
         {QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from FYKZ"));
        // Lines HH 1..3 with ZY a, b, c: h = 1 gives 'a' and h = 3 gives 'c', and JE equals HH.
        for (int h = 1; h <= 3; ++h)
            exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, ZY, JE) values (1, %1, 1, '%2', %1)")
                     .arg(h)
                     .arg(QChar(u'a' + h - 1)));
        ClientDataSet& d = openWith(QStringLiteral("Fykz"), QStringLiteral("select * from FYKZ order by HH"));
        c.edit(d);
        ASSERT_EQ(d.ApplyUpdates(0), 0);
        // A separate dataset reads the saved lines from the server instead of trusting the edited
        // one.
        ClientDataSet& check = openWith(QStringLiteral("Fykz"), QStringLiteral("select * from FYKZ order by HH"));
        QStringList lines;
        int n = 0;
        for (check.First(); !check.Eof(); check.Next()) {
            EXPECT_EQ(check[QStringLiteral("HH")].toInt(), ++n);
            lines.append(check[QStringLiteral("ZY")].toString());
        }
        EXPECT_EQ(lines, c.lines);
    }
    // No message was shown in any case, so no step was refused.
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace sylvar::client::testing

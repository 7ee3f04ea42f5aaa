// The statements and transactions both stores run on, against an SQLite file of the test's own.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>

#include "archive/ArchiveRows.h"
#include "archive/SqlStatement.h"

namespace kv4100 {
namespace {

class SqlSupportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql-support"));
        db_.setDatabaseName(dir_.filePath(QStringLiteral("support.sqlite")));
        ASSERT_TRUE(db_.open());
        ASSERT_TRUE(sql::Statement(db_, QStringLiteral("CREATE TABLE t (k TEXT NOT NULL,"
                                                       " n INTEGER, b BLOB)"))
                        .Exec());
    }
    void TearDown() override {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sql-support"));
    }
    int64_t Rows() {
        sql::Statement count(db_, QStringLiteral("SELECT count(*) FROM t"));
        return count.Exec() && count.Next() ? count.Int64(0) : -1;
    }

    QTemporaryDir dir_;
    QSqlDatabase db_;
};

// A store returns from anywhere inside a transaction; what it wrote there must not stay.
TEST_F(SqlSupportTest, TransactionRollsBackUnlessCommitted) {
    for (const QString& begin : {QString(), QStringLiteral("BEGIN IMMEDIATE")}) {
        SCOPED_TRACE(begin.toStdString());
        {
            sql::Transaction transaction(db_, begin);
            ASSERT_TRUE(transaction.Begun());
            ASSERT_TRUE(
                sql::Statement(db_, QStringLiteral("INSERT INTO t VALUES ('a', 1, NULL)")).Exec());
        }
        EXPECT_EQ(Rows(), 0);
        {
            sql::Transaction transaction(db_, begin);
            ASSERT_TRUE(
                sql::Statement(db_, QStringLiteral("INSERT INTO t VALUES ('a', 1, NULL)")).Exec());
            EXPECT_TRUE(transaction.Commit());
            EXPECT_FALSE(transaction.Begun());
        }
        EXPECT_EQ(Rows(), 1);
        ASSERT_TRUE(sql::Statement(db_, QStringLiteral("DELETE FROM t")).Exec());
    }

    // A second writer's BEGIN IMMEDIATE is refused with SQLite's own code for a locked file.
    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql-support-other"));
    other.setDatabaseName(db_.databaseName());
    other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    ASSERT_TRUE(other.open());
    {
        sql::Transaction first(db_, QStringLiteral("BEGIN IMMEDIATE"));
        ASSERT_TRUE(first.Begun());
        sql::Transaction second(other, QStringLiteral("BEGIN IMMEDIATE"));
        EXPECT_FALSE(second.Begun());
        EXPECT_EQ(second.Failed().error.nativeErrorCode(), "5");
        EXPECT_EQ(second.Failed().statement, "BEGIN IMMEDIATE");
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sql-support-other"));
}

// Values are bound in order and as what they are: a 64-bit integer stays an integer, a null text
// becomes an empty text (the archive's text columns take no NULL), a missing value stays NULL.
TEST_F(SqlSupportTest, StatementBindsInOrderAndReadsTypedFields) {
    sql::Statement insert(db_, QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"));
    const int64_t big = int64_t(1) << 40;
    ASSERT_TRUE(insert.BindText(QString()).Bind(big).Bind(QByteArray("\x01\x02", 2)).Exec());
    // The statement runs again with the values bound since.
    ASSERT_TRUE(insert.BindAll(QStringLiteral("2024-03-07"), 7, QVariant(QMetaType(QMetaType::Int)))
                    .Exec());
    EXPECT_EQ(insert.RowsAffected(), 1);

    sql::Statement read(db_, QStringLiteral("SELECT k, typeof(n), n, b, n IS NULL FROM t"
                                            " ORDER BY rowid"));
    ASSERT_TRUE(read.Exec());
    ASSERT_TRUE(read.Next());
    EXPECT_EQ(read.Text(0), "");
    EXPECT_EQ(read.Text(1), "integer");
    EXPECT_EQ(read.Int64(2), big);
    EXPECT_EQ(read.Bytes(3), QByteArray("\x01\x02", 2));
    EXPECT_FALSE(read.IsNull(2));
    ASSERT_TRUE(read.Next());
    EXPECT_EQ(read.Date(0), QDate(2024, 3, 7));
    EXPECT_EQ(read.OptionalInt(2), 7);
    EXPECT_TRUE(read.Bool(4) == false);
    EXPECT_FALSE(read.Next());
    EXPECT_FALSE(read.Failed().Failed());

    sql::Statement nothing(db_, QStringLiteral("SELECT NULL"));
    ASSERT_TRUE(nothing.Exec() && nothing.Next());
    EXPECT_EQ(nothing.OptionalInt(0), std::nullopt);
}

// A failed statement tells what the driver said and which statement it was, whether it failed
// as it was prepared or as it ran.
TEST_F(SqlSupportTest, FailureNamesTheStatement) {
    sql::Statement unknown(db_, QStringLiteral("SELECT x FROM nowhere"));
    EXPECT_FALSE(unknown.Exec());
    ASSERT_TRUE(unknown.Failed().Failed());
    EXPECT_EQ(unknown.Failed().statement, "SELECT x FROM nowhere");
    EXPECT_TRUE(unknown.Failed().Describe().contains("nowhere"));

    sql::Statement notNull(db_, QStringLiteral("INSERT INTO t (k) VALUES (?)"));
    EXPECT_FALSE(notNull.Bind(QVariant(QMetaType(QMetaType::QString))).Exec());
    EXPECT_EQ(notNull.Failed().statement, "INSERT INTO t (k) VALUES (?)");
    EXPECT_TRUE(notNull.Failed().Describe().contains("INSERT INTO t (k) VALUES (?)"));
    EXPECT_FALSE(notNull.Failed().error.nativeErrorCode().isEmpty());
}

// The rows both stores read decode alike, whatever type the driver hands a flag as.
TEST_F(SqlSupportTest, RowsDecodeTheStoredColumns) {
    sql::Statement row(
        db_, QStringLiteral("SELECT '2024-03-07 08:00:00', 12, 2, x'0102', '2024-03-07', 7, 100,"
                            " 30, 1, x'03', 'daily', 9, '', x'04'"));
    ASSERT_TRUE(row.Exec() && row.Next());
    const StoredCastration c = rows::Castration(row);
    EXPECT_EQ(c.datumZeit, "2024-03-07 08:00:00");
    EXPECT_EQ(c.nummer, 12);
    EXPECT_EQ(c.kanal, 2);
    EXPECT_EQ(c.body, QByteArray("\x01\x02", 2));
    const StoredDaily d = rows::Daily(row, 4);
    EXPECT_EQ(d.datum, "2024-03-07");
    EXPECT_EQ(d.zstand, 100);
    EXPECT_EQ(d.anzahl, 30);
    EXPECT_TRUE(d.anzahlKnown);
    const StoredUnreadable u = rows::Unreadable(row, 10);
    EXPECT_EQ(u.log, "daily");
    EXPECT_EQ(u.nummer, 9);
    EXPECT_EQ(u.datum, "");
    EXPECT_EQ(u.body, QByteArray("\x04", 1));
}

}  // namespace
}  // namespace kv4100

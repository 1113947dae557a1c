/*
 * Tests password storage: hashPassword gives an Argon2id encoded string with a fresh salt, and
 * verifyPassword checks a plain text against it. An empty stored value stands for no password.
 */
#include "server/auth.h"

#include <gtest/gtest.h>

using namespace sylvar::server;

TEST(Passwords, StoredAsSaltedHashesAndVerified) {
    const QString h1 = hashPassword(QStringLiteral("秘密pw"));
    const QString h2 = hashPassword(QStringLiteral("秘密pw"));
    EXPECT_TRUE(h1.startsWith(QStringLiteral("$argon2id$")));
    // The same input gives different outputs because each hash carries a new random salt.
    EXPECT_NE(h1, h2); // a fresh salt each time
    EXPECT_FALSE(h1.contains(QStringLiteral("秘密")));
    EXPECT_TRUE(verifyPassword(h1, QStringLiteral("秘密pw")));
    EXPECT_FALSE(verifyPassword(h1, QStringLiteral("秘密PW"))); // letter case counts
    // An empty attempt does not match a real password.
    EXPECT_FALSE(verifyPassword(h1, QString()));
    // longer than the old eight-character limit
    const QString longer = QStringLiteral("a-much-longer-pass-phrase");
    EXPECT_TRUE(verifyPassword(hashPassword(longer), longer));
}

TEST(Passwords, EmptyStoredValueMeansNoPassword) {
    EXPECT_EQ(hashPassword(QString()), QString());
    EXPECT_TRUE(verifyPassword(QString(), QString()));
    EXPECT_FALSE(verifyPassword(QString(), QStringLiteral("x")));
    // A stored value that is not a valid hash rejects every attempt, even its own text.
    EXPECT_FALSE(verifyPassword(QStringLiteral("garbage"), QStringLiteral("garbage")));
}

/*
 * Tests TFileVersion's lookups. A default instance reads the program's own version data, while one
 * built from a VersionBlock reads only that block. Values are found by name under the translation
 * key and are trimmed; a name absent from the table, an empty name, or a block with no
 * translations all give empty strings.
 */
#include "lang/TFileVersion.h"

#include <QTest>

class TestFileVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programValues_data();
    void programValues();
    void withoutVersionInformation();
    void valuesAreTrimmed_data();
    void valuesAreTrimmed();
};

void TestFileVersion::programValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ProductName") << "ProductName"
                                 << "Tarvane";
    QTest::newRow("FileVersion") << "FileVersion"
                                 << "12.0.0.722";
    QTest::newRow("CompanyName") << "CompanyName"
                                 << "Tarvane";
    QTest::newRow("ProductVersion") << "ProductVersion"
                                    << "12.0";
    QTest::newRow("empty description") << "FileDescription"
                                       << "";
    QTest::newRow("name not in the table") << "LegalTrademarks"
                                           << "";
    QTest::newRow("empty name") << ""
                                << "";
}

void TestFileVersion::programValues()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const TFileVersion version;
    // The default instance takes its translation key from the program's version data.
    QCOMPARE(version.translationKey(), QStringLiteral("080403a8"));
    QCOMPARE(version.value(name), expected);
}

void TestFileVersion::withoutVersionInformation()
{
    // An empty block has no translations, so there is no key and every lookup returns an empty
    // string.
    const TFileVersion version { VersionBlock() };
    QCOMPARE(version.translationKey(), QString());
    QCOMPARE(version.productName(), QString());
    QCOMPARE(version.fileVersion(), QString());
    QCOMPARE(version.value(QStringLiteral("CompanyName")), QString());
}

void TestFileVersion::valuesAreTrimmed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing blanks") << "Tarvane   "
                                     << "Tarvane";
    QTest::newRow("trailing line break") << "12.0.0.722\r\n"
                                         << "12.0.0.722";
    // Trimming removes a leading tab and a trailing NUL as well as blanks.
    QTest::newRow("leading tab, trailing NUL") << QStringLiteral("\tTarvane") + QChar(0) << "Tarvane";
    // Only the ends are trimmed; the blank between the words stays.
    QTest::newRow("inner blank kept") << " Tarvane Desk "
                                      << "Tarvane Desk";
    QTest::newRow("only blanks") << " \r\n "
                                 << "";
}

void TestFileVersion::valuesAreTrimmed()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    VersionBlock block;
    // The key is the pair written as four hex digits each, so this pair gives 040904b0, and the
    // string path below must use that same key to be found.
    block.translations.append({ 0x0409, 0x04b0 });
    block.strings.insert(QStringLiteral("StringFileInfo\\040904b0\\ProductName"), stored);
    const TFileVersion version(block);
    QCOMPARE(version.translationKey(), QStringLiteral("040904b0"));
    // The product name lookup goes through the same key and trimming as value().
    QCOMPARE(version.productName(), expected);
}

QTEST_GUILESS_MAIN(TestFileVersion)
#include "tst_fileversion.moc"

#include "billing/billing_category.h"
#include "billing/billing_entry.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

using OptionalAccount = std::optional<BillingAccount>;
Q_DECLARE_METATYPE(OptionalAccount)

class BillingCategoryTest : public QObject {
    Q_OBJECT

private slots:
    void rulesFollowTheName_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<OptionalAccount>("account");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<bool>("explanation");
        QTest::addColumn<bool>("offered");
        const OptionalAccount chosen;
        const OptionalAccount customer = BillingAccount::customer;
        const OptionalAccount agency = BillingAccount::agency;
        const auto row = [](const QString& category) -> QTestData& {
            return QTest::newRow(qPrintable(category)) << category;
        };
        row(u"Service Charge"_s) << chosen << false << false << true;
        row(u"Labor Charge"_s) << chosen << false << false << true;
        row(u"Parts"_s) << chosen << false << false << true;
        row(u"Customer Payment"_s) << customer << true << false << false;
        row(u"Customer Credit"_s) << customer << true << false << true;
        row(u"Customer Refund"_s) << customer << false << true << true;
        row(u"Customer Debit Adjustment"_s) << customer << false << true << true;
        row(u"Customer Credit Adjustment"_s) << customer << true << true << true;
        row(u"Agency Payment"_s) << agency << true << false << false;
        row(u"Agency Credit"_s) << agency << true << false << true;
        row(u"Agency Refund"_s) << agency << false << true << true;
        row(u"Agency Debit Adjustment"_s) << agency << false << true << true;
        row(u"Agency Credit Adjustment"_s) << agency << true << true << true;
        // Texts found in stored rows follow the same rules.
        row(u"Sales Tax"_s) << chosen << false << false << false;
        row(u"Customer Goodwill Credit"_s) << customer << true << false << false;
        row(u"Agency Late Fee Adjustment"_s) << agency << false << true << false;
        row(u"customer payment"_s) << chosen << false << false << false;
        row(u"Agency"_s) << chosen << false << false << false;
        row(u"CustomerRefund"_s) << chosen << false << true << false;
        row(u""_s) << chosen << false << false << false;
    }
    void rulesFollowTheName() {
        QFETCH(QString, category);
        QFETCH(OptionalAccount, account);
        QFETCH(bool, credit);
        QFETCH(bool, explanation);
        QFETCH(bool, offered);
        QCOMPARE(billingCategoryAccount(category), account);
        QCOMPARE(isBillingCredit(category), credit);
        QCOMPARE(requiresBillingExplanation(category), explanation);
        QCOMPARE(editableBillingCategories().contains(category), offered);
    }

    void staffChooseFromElevenCategoriesInListOrder() {
        QCOMPARE(
            editableBillingCategories(),
            (QStringList{u"Service Charge"_s, u"Labor Charge"_s, u"Parts"_s, u"Customer Credit"_s,
                         u"Customer Refund"_s, u"Customer Debit Adjustment"_s,
                         u"Customer Credit Adjustment"_s, u"Agency Credit"_s, u"Agency Refund"_s,
                         u"Agency Debit Adjustment"_s, u"Agency Credit Adjustment"_s}));
        QCOMPARE(billingCategories().size(), 13);
    }

    void generatedEntriesAreKnownByTheirIdentifier_data() {
        QTest::addColumn<QString>("entryId");
        QTest::addColumn<bool>("generated");
        QTest::newRow("tax") << u"invoice-tax:i1"_s << true;
        QTest::newRow("applied payment") << u"payment-allocation:a1"_s << true;
        QTest::newRow("voided payment") << u"payment-void:a1"_s << true;
        QTest::newRow("staff entry") << u"5f0c8a52-1111-4b6e-9c1f-2a3b4c5d6e7f"_s << false;
        QTest::newRow("other case") << u"Invoice-Tax:i1"_s << false;
        QTest::newRow("prefix inside") << u"x-invoice-tax:i1"_s << false;
    }
    void generatedEntriesAreKnownByTheirIdentifier() {
        QFETCH(QString, entryId);
        QFETCH(bool, generated);
        QCOMPARE(isGeneratedEntryId(entryId), generated);
    }
};

TOLVANE_TEST_CLASS(BillingCategoryTest)
#include "billing_category_test.moc"

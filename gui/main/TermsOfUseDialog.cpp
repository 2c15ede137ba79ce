/*
 * Shows the terms of use in a fixed-size modal dialog. The title bar has no close button and
 * Escape is swallowed, so the usual way out is one of the two buttons, which call accept or reject
 * and give exec() its result. The terms text, maker name and contact address are constants in this
 * file, read through T(). replaceNames rewrites the copy shown in the text widget, so it has to
 * run after the constructor has filled that widget. Each call works on whatever text is shown at
 * that moment.
 */
#include "gui/main/TermsOfUseDialog.h"

#include "gui/widgets/WindowLayout.h"

#include "core/text/Strings.h"
#include "core/text/Utf8Text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The maker and address below are the ones the product ships with; a
// product sold under another name gets its own put in when shown.
const char* const kStoredMaker = "トルベックス・システムズ株式会社";
const char* const kStoredContact = "support@tolvex.jp";

// The maker name and contact address appear here letter for letter as in the two constants above.
// replaceNames finds them only by that exact match, so editing one side without the other leaves
// the names unreplaced.
const char* const kTerms = R"(ソフトウェア利用規定

本利用規定（以下「本規定」といいます。）は、トルベックス・システムズ株式会社（以下「当社」といいます。）が提供するソフトウェア（プログラム、マニュアルその他の付属物を含み、以下「本ソフトウェア」といいます。）の利用について定めるものです。お客様は、本規定のすべての内容に同意したうえで本ソフトウェアを利用するものとします。

第1条（利用の許諾）
1．当社は、お客様が本規定に従うことを条件として、本ソフトウェアを日本国内において、お客様の業務の範囲内で利用する非独占的かつ譲渡不能な権利を許諾します。
2．本ソフトウェアの著作権その他一切の知的財産権は当社または正当な権利者に帰属し、本規定によってお客様に移転するものではありません。

第2条（禁止事項）
お客様は、次の各号に該当する行為を行ってはなりません。
（1）本ソフトウェアの全部または一部を複製、改変、翻案すること（バックアップを目的とする複製を除きます。）
（2）本ソフトウェアの逆コンパイル、逆アセンブル、リバースエンジニアリングその他解析を行うこと
（3）本ソフトウェアを第三者に譲渡、貸与、再許諾し、または公衆送信すること
（4）本ソフトウェアに表示された著作権表示その他の権利表示を削除または変更すること
（5）法令または公序良俗に反する目的で本ソフトウェアを利用すること
（6）その他、当社が不適切と判断する行為

第3条（利用照会サービスの利用）
1．本ソフトウェアは、お客様ご自身が登録された有料道路の利用照会サービスからお客様の利用明細を取得するものです。同サービスの利用にあたっては、同サービスの利用規約に従ってください。
2．同サービスに登録されたID及びパスワードの管理は、お客様の責任において行うものとします。
3．同サービスの仕様変更、休止または終了により、本ソフトウェアの全部または一部の機能が利用できなくなる場合があります。当社は、これによりお客様に生じた損害について責任を負いません。

第4条（データの管理）
本ソフトウェアにより取得、登録または作成されたデータは、お客様の責任において管理し、定期的にバックアップを行ってください。当社は、データの消失、破損または漏えいについて責任を負いません。

第5条（免責）
1．当社は、本ソフトウェアがお客様の特定の目的に適合すること、及び本ソフトウェアに誤りがないことを保証しません。
2．本ソフトウェアが出力する金額、集計結果その他の内容は、請求、精算等にお使いになる前に、お客様において必ず確認してください。
3．当社は、本ソフトウェアの利用または利用できなかったことによりお客様または第三者に生じた損害（逸失利益を含みます。）について、当社の故意または重大な過失による場合を除き、一切の責任を負いません。

第6条（サポート）
本ソフトウェアに関するお問合せは、次の窓口で承ります。お問合せの内容によっては、回答までにお時間をいただく場合、または回答できない場合があります。
　トルベックス・システムズ株式会社　サポート窓口
　電子メール：support@tolvex.jp

第7条（利用の終了）
お客様が本規定に違反した場合、当社は事前の通知なく本ソフトウェアの利用許諾を終了できるものとします。利用許諾が終了したときは、お客様は本ソフトウェアをすべて削除するものとします。

第8条（本規定の変更）
当社は、必要と判断した場合、お客様に通知することなく本規定を変更できるものとします。変更後の本規定は、本ソフトウェアの新しい版に表示された時点から効力を生じます。

第9条（準拠法及び管轄）
本規定は日本法に準拠するものとし、本ソフトウェアに関して紛争が生じた場合は、当社の本店所在地を管轄する地方裁判所を第一審の専属的合意管轄裁判所とします。

以上
)";

} // namespace

// All three accessors pass the raw constants through the same T() conversion. The names searched
// for in replaceNames therefore match the text set into the widget.
QString TermsOfUseDialog::storedTermsText() { return T(kTerms); }
QString TermsOfUseDialog::storedMakerName() { return T(kStoredMaker); }
QString TermsOfUseDialog::storedContactAddress() { return T(kStoredContact); }

TermsOfUseDialog::TermsOfUseDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFm_Kitei"));
    // A title bar without buttons: the window ends only by an answer.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* box = new QVBoxLayout(this);
    WindowLayout::Outer(box);

    Lb_Title = new QLabel(T("利用規定"), this);
    Lb_Title->setObjectName(QStringLiteral("Lb_Title"));
    QFont big = Lb_Title->font();
    big.setBold(true);
    // The title is bold and 1.3 times the default size. A 9-point default becomes 11.7 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Lb_Title->setFont(big);
    box->addWidget(Lb_Title);

    Mm_Kyodaku = new QPlainTextEdit(this);
    Mm_Kyodaku->setObjectName(QStringLiteral("Mm_Kyodaku"));
    Mm_Kyodaku->setReadOnly(true);
    // A permanent vertical bar and wrapping at the widget's width keep long clauses readable
    // without any sideways scrolling.
    Mm_Kyodaku->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Mm_Kyodaku->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Mm_Kyodaku->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mm_Kyodaku->setPlainText(storedTermsText());
    // Stretch factor 1 gives the text area all the height that the fixed 600 x 480 window has left
    // after the title, guide and button row.
    box->addWidget(Mm_Kyodaku, 1);

    Lb_Guide = new QLabel(
        T("本ソフトウェアの利用規程の内容をご確認・ご同意いただいた上で、「同意する」ボタンを押してください。"), this);
    Lb_Guide->setObjectName(QStringLiteral("Lb_Guide"));
    Lb_Guide->setWordWrap(true);
    box->addWidget(Lb_Guide);

    auto* row = new QHBoxLayout;
    row->addStretch();
    Bt_OK = new QPushButton(T("同意する"), this);
    Bt_OK->setObjectName(QStringLiteral("Bt_OK"));
    Bt_Cancel = new QPushButton(T("同意しない"), this);
    Bt_Cancel->setObjectName(QStringLiteral("Bt_Cancel"));
    for (QPushButton* b : {Bt_OK, Bt_Cancel}) {
        // Enter must not answer for the user.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        row->addWidget(b);
    }
    row->addStretch();
    box->addLayout(row);
    // accept and reject end exec() with Accepted or Rejected, which is the only answer the caller
    // receives.
    connect(Bt_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(600, 480);
    // With focus on the text, the arrow and page keys scroll the terms, and Space presses neither
    // button.
    Mm_Kyodaku->setFocus();
    // Centring comes after setFixedSize so that it uses the window's final size.
    WindowLayout::CentreOnScreen(this);
}

void TermsOfUseDialog::replaceNames(const QString& makerName, const QString& contactAddress)
{
    // The replacement runs on the shown text, not the stored text. After a first call has put
    // other names in, a second call no longer finds the stored ones.
    QStringList lines = Mm_Kyodaku->toPlainText().split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // An empty argument skips its replacement. For example, an empty maker name with a
        // non-empty address changes only the address.
        if (!makerName.isEmpty())
            line = ReplaceAll(line, storedMakerName(), makerName);
        if (!contactAddress.isEmpty())
            line = ReplaceAll(line, storedContactAddress(), contactAddress);
    }
    Mm_Kyodaku->setPlainText(lines.join(QLatin1Char('\n')));
}

void TermsOfUseDialog::keyPressEvent(QKeyEvent* e)
{
    // Escape would decline the terms, which ends the program.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    // Every key other than Escape keeps QDialog's normal handling.
    QDialog::keyPressEvent(e);
}

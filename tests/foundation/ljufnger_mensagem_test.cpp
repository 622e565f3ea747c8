/*
 * Checks how a message is shown, answered and written to the error log. Each test calls the
 * message functions while a scripted answerer stands in for the user: it returns the queued button
 * and keeps the text, caption and flags it was shown. The fixture points the user temporary folder
 * at a fresh directory before each test, so the log starts out missing and holds just that test's
 * entries. Kind 0 is both shown and logged, while the other kinds tested are shown only.
 */
#include "foundation/ljufnger_mensagem.h"
#include "platform/folders.h"
#include "support/answerer_script.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace {

class ExibeMensagemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        SetUserTemporaryFolder(scratch_.path());
    }
    // Runs before the fixture's members are destroyed, so the setting no longer names the scratch
    // folder when QTemporaryDir deletes it.
    void TearDown() override { SetUserTemporaryFolder(QString()); }
    QString log() const
    {
        // A log that cannot be opened reads as an empty string, the same as an empty file. Text
        // mode is not asked for, so line ends reach the tests as they were written.
        QFile f(ArquivoLogErro());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir scratch_;
    ScriptedAnswerer answerer_;
};

TEST_F(ExibeMensagemTest, KindsChooseIconButtonsAndAnswer)
{
    // Kinds 7 and -1 lie outside 0 to 5 and get the icon and button of kind 0, but they are not
    // logged: otherwise the count after the loop would be three.
    struct Case { int kind; int flags; int answer; int expected; };
    const Case cases[] = {
        {0, mb::ICONERROR | mb::OK, mb::IDOK, 1},
        {1, mb::ICONWARNING | mb::OK, mb::IDOK, 1},
        {2, mb::ICONINFORMATION | mb::OK, mb::IDOK, 1},
        {3, mb::ICONQUESTION | mb::YESNO, mb::IDYES, 6},
        {3, mb::ICONQUESTION | mb::YESNO, mb::IDNO, 7},
        {4, mb::ICONQUESTION | mb::YESNOCANCEL, mb::IDCANCEL, 2},
        {4, mb::ICONQUESTION | mb::YESNOCANCEL, mb::IDNO, 7},
        {5, mb::ICONQUESTION | mb::OKCANCEL, mb::IDOK, 1},
        {5, mb::ICONQUESTION | mb::OKCANCEL, mb::IDCANCEL, 2},
        {7, mb::ICONERROR | mb::OK, mb::IDOK, 1},
        {-1, mb::ICONERROR | mb::OK, mb::IDOK, 1},
    };
    // The flags are bit sums: question icon 32 plus yes/no 4 gives 36, plus yes/no/cancel 3 gives
    // 35, plus ok/cancel 1 gives 33.
    EXPECT_EQ(mb::ICONERROR | mb::OK, 16);
    EXPECT_EQ(mb::ICONQUESTION | mb::YESNO, 36);
    EXPECT_EQ(mb::ICONQUESTION | mb::YESNOCANCEL, 35);
    EXPECT_EQ(mb::ICONQUESTION | mb::OKCANCEL, 33);
    for (const Case &c : cases) {
        answerer_.Clear();
        answerer_.Queue(c.answer);
        EXPECT_EQ(ExibeMensagem(QStringLiteral("Confirma a gravação?"), QStringLiteral("Atenção"), c.kind), c.expected)
            << "kind " << c.kind;
        ASSERT_EQ(answerer_.Shown().size(), 1);
        EXPECT_EQ(answerer_.Shown()[0].text, QStringLiteral("Confirma a gravação?"));
        EXPECT_EQ(answerer_.Shown()[0].caption, QStringLiteral("Atenção"));
        EXPECT_EQ(answerer_.Shown()[0].flags, c.flags) << "kind " << c.kind;
    }
    // Only kind 0 reached the log.
    EXPECT_EQ(log().count(QStringLiteral("Confirma a gravação?")), 1);
}

TEST_F(ExibeMensagemTest, ErrorEntryHasThreeLines)
{
    ExibeMensagem(QStringLiteral("Falha ao gravar"), QStringLiteral("Erro"), 0);
    ExibeMensagem(QStringLiteral("Outra\nfalha"), QStringLiteral("Erro"), 0, QStringLiteral("TT_PRO"));
    // An entry is a line end, the stamp line, the text and a closing line end. That makes 3 line
    // ends for the first call and 4 for the two-line text, so the split on 7 gives 8 pieces.
    const QStringList lines = log().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8) << log().toStdString();
    const QRegularExpression first(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d-Erro-$"));
    const QRegularExpression second(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d-Erro-TT_PRO$"));
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(first.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Falha ao gravar"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(second.match(lines[4]).hasMatch()) << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("Outra"));
    EXPECT_EQ(lines[6], QStringLiteral("falha"));
    EXPECT_TRUE(ArquivoLogErro().endsWith(QStringLiteral(".LOG")));
    EXPECT_TRUE(ArquivoLogErro().startsWith(scratch_.path() + QLatin1Char('/')));
}

TEST_F(ExibeMensagemTest, LongTextIsCutOnScreenAndInTheLog)
{
    // The limit of 4096 falls among the b characters: 4090 a and 6 b must remain, on screen and in
    // the log.
    const QString text = QString(4090, QLatin1Char('a')) + QString(910, QLatin1Char('b'));   // 5000
    ExibeMensagem(text, QStringLiteral("Erro"), 0);
    ASSERT_EQ(answerer_.Shown().size(), 1);
    EXPECT_EQ(answerer_.Shown()[0].text, text.left(4096));
    const QStringList lines = log().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2], text.left(4096));
    // A text of exactly the limit is kept whole.
    const QString exact(4096, QLatin1Char('c'));
    ExibeMensagem(exact, QStringLiteral("Aviso"), 1);
    EXPECT_EQ(answerer_.Shown()[1].text, exact);
}

TEST_F(ExibeMensagemTest, DeletedLogIsCreatedAgain)
{
    ExibeMensagem(QStringLiteral("um"), QStringLiteral("Erro"), 0);
    ASSERT_TRUE(QFile::remove(ArquivoLogErro()));
    ExibeMensagem(QStringLiteral("dois"), QStringLiteral("Erro"), 0);
    EXPECT_TRUE(log().startsWith(QLatin1Char('\n')));
    EXPECT_FALSE(log().contains(QStringLiteral("um")));
    EXPECT_TRUE(log().contains(QStringLiteral("dois")));
}

TEST_F(ExibeMensagemTest, FailingLogWriteDoesNotRaise)
{
    // The log path is taken by a folder: the write fails, the answer still comes back.
    ASSERT_TRUE(QDir().mkpath(ArquivoLogErro()));
    answerer_.Queue(mb::IDOK);
    int answer = 0;
    EXPECT_NO_THROW(answer = ExibeMensagem(QStringLiteral("Falha"), QStringLiteral("Erro"), 0));
    EXPECT_EQ(answer, mb::IDOK);
    EXPECT_NO_THROW(GravaLogErro(QStringLiteral("x"), QStringLiteral("Erro"), QString()));
}

TEST_F(ExibeMensagemTest, ErroOriginalShowsTheEngineMessageBelow)
{
    // With no engine message the heading is still shown, and the text ends right after its line
    // break.
    ExibeErroOriginal(QStringLiteral("Não foi possível gravar."), QString());
    ExibeErroOriginal(QStringLiteral("Não foi possível gravar."), QStringLiteral("unique violation"));
    ASSERT_EQ(answerer_.Shown().size(), 2);
    EXPECT_EQ(answerer_.Shown()[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(answerer_.Shown()[0].flags, mb::ICONERROR | mb::OK);
    EXPECT_EQ(answerer_.Shown()[0].text, QStringLiteral("Não foi possível gravar.\n\n*** Mensagem original:\n"));
    EXPECT_EQ(answerer_.Shown()[1].text,
              QStringLiteral("Não foi possível gravar.\n\n*** Mensagem original:\nunique violation"));
    EXPECT_EQ(log().count(QStringLiteral("*** Mensagem original:")), 2);
}

} // namespace

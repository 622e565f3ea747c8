// The input box: the text typed comes back after OK; a cancel leaves the value as it was.
#include "platform/answerer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs each case through the real dialog: a modal runner plays the user, and the checks afterwards
// compare the return value and the string passed by reference.
TEST(InputQueryTest, TypedTextAfterOkAndTheValueKeptAfterACancel)
{
    struct Caso {
        const char *nota;
        bool confirma;
        const char *digitado;
        bool resultado;
        const char *valor;
    };
    const Caso casos[] = {
        {"typed and confirmed", true, "3", true, "3"},
        {"cleared and confirmed", true, "", true, ""},
        {"typed and cancelled", false, "9", false, "5"},
    };
    for (const Caso &c : casos) {
        QString titulo, pergunta;
        // Called with the dialog InputQuery built; the title and label text are copied out here
        // because the checks on them run after the call.
        SetModalRunner([&](QDialog &d) {
            titulo = d.windowTitle();
            pergunta = d.findChild<QLabel *>()->text();
            auto *edit = d.findChild<QLineEdit *>(QStringLiteral("edValor"));
            EXPECT_EQ(edit->text(), QStringLiteral("5")) << c.nota;
            // The box opens holding "5", so without clearing it the typed "3" would join the old
            // text instead of replacing it.
            edit->clear();
            QTest::keyClicks(edit, QString::fromLatin1(c.digitado));
            auto *botoes = d.findChild<QDialogButtonBox *>();
            botoes->button(c.confirma ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return d.result();
        });
        QString valor = QStringLiteral("5");
        EXPECT_EQ(InputQuery(QStringLiteral("Partes"), QStringLiteral("Quantas?"), valor), c.resultado) << c.nota;
        EXPECT_EQ(valor, QString::fromLatin1(c.valor)) << c.nota;
        EXPECT_EQ(titulo, QStringLiteral("Partes"));
        EXPECT_EQ(pergunta, QStringLiteral("Quantas?"));
        // The runner captures this iteration's locals by reference, so it must be removed before
        // they go out of scope.
        SetModalRunner(nullptr);
    }
}

} // namespace

// The record-detail dialog over a real query: every column of the current row as a read-only
// field under its label, the caption rule, the three arrangements and the navigator shown only
// on request.
#include "foundation/ljfdetreg.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The suite's table holds 25 rows shared by the tests, and each test opens a fresh query over it.
// Control runs from Exibe into ExibeDetalheRegistro and back through the modal runner, where the
// test's callback inspects the dialog.
class DetalheRegistroTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"detalhe_registro"_s);
        // codigo runs from 1 to 25 without gaps, so with the query's ORDER BY a record number
        // equals its codigo. Row 3 reads 3, '003' and 31.50.
        suite->Exec(u"CREATE TABLE tw_xdet (codigo integer PRIMARY KEY, banco varchar(3), valor numeric(10,2));"
                    "INSERT INTO tw_xdet SELECT n, lpad(n::text, 3, '0'), n * 10.5 FROM generate_series(1, 25) n"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        q = std::make_unique<Query>(&suite->Geral());
        // The quotes keep the capital in "Banco"; PostgreSQL folds unquoted names to lower case,
        // and the caption test expects the name exactly as written.
        q->SQL().SetText(u"SELECT codigo, banco AS \"Banco\", valor FROM tw_xdet ORDER BY codigo"_s);
        q->Open();
    }
    // The runner installed by Exibe refers to that call's locals, so it must not outlive the test.
    void TearDown() override { SetModalRunner(nullptr); }

    // Shows the dialog as a caller does and lets the test look at it while it is shown.
    void Exibe(const QString &titulo, bool navegador, const std::function<void(TfrmDetalheRegistro &)> &olha)
    {
        // Proves that the runner was called. Without it, a dialog that never appeared would skip
        // the callback's checks and the test would pass.
        bool visto = false;
        SetModalRunner([&](QDialog &d) {
            auto *dialogo = qobject_cast<TfrmDetalheRegistro *>(&d);
            EXPECT_NE(dialogo, nullptr);
            // isVisible() on the navigator can be true only while the dialog itself is shown, so
            // this comes before the callback.
            d.show();
            if (dialogo)
                olha(*dialogo);
            visto = true;
            d.hide();
            return int(QDialog::Rejected);
        });
        ExibeDetalheRegistro(q.get(), titulo, navegador);
        EXPECT_TRUE(visto);
    }
    static QString Valor(TfrmDetalheRegistro &d, const char *campo)
    {
        // The marker text tells a missing control, or one that is not a line edit, from a field
        // that is merely empty.
        auto *e = qobject_cast<QLineEdit *>(d.Painel()->Control(QString::fromLatin1(campo)));
        return e ? e->text() : u"<sem campo>"_s;
    }

    static inline DatabaseSuite *suite = nullptr;
    std::unique_ptr<Query> q;
};

TEST_F(DetalheRegistroTest, EveryColumnOfTheRowReadOnlyWithItsCaption)
{
    q->SetRecNo(3);
    Exibe(u"Detalhes do Cheque"_s, false, [](TfrmDetalheRegistro &d) {
        EXPECT_EQ(d.windowTitle(), u"Detalhes do Cheque"_s);
        EXPECT_FALSE(d.Navegador()->isVisible());
        EXPECT_EQ(Valor(d, "codigo"), u"3"_s);
        EXPECT_EQ(Valor(d, "Banco"), u"003"_s);
        EXPECT_EQ(d.Painel()->Title(u"Banco"_s), u"Banco"_s);
        EXPECT_TRUE(qobject_cast<QLineEdit *>(d.Painel()->Control(u"valor"_s))->isReadOnly());
        EXPECT_EQ(d.Painel()->Selected().size(), 3);
        QStringList opcoes;
        for (QAbstractButton *b : d.Apresentacao()->buttons())
            opcoes << b->text();
        // The space after the first "Vertical" is part of the caption compared.
        EXPECT_EQ(opcoes, (QStringList{u"Vertical "_s, u"Vertical Ajustado"_s, u"Horizontal"_s}));
        EXPECT_EQ(d.Apresentacao()->checkedId(), 0);
        // the user's choice of arrangement
        d.Apresentacao()->button(2)->click();
        EXPECT_EQ(d.Painel()->GetArrangement(), RecordViewPanel::Arrangement::Horizontal);
        EXPECT_EQ(Valor(d, "codigo"), u"3"_s);
        SalvaTela(&d, u"frmDetalheRegistro"_s);
    });
    // a blank title keeps the dialog's own caption
    Exibe(u"   "_s, false, [](TfrmDetalheRegistro &d) { EXPECT_EQ(d.windowTitle(), u"Detalhe"_s); });
}

TEST_F(DetalheRegistroTest, TheNavigatorMovesOverTheRowsWhenAsked)
{
    Exibe(QString(), true, [&](TfrmDetalheRegistro &d) {
        ASSERT_TRUE(d.Navegador()->isVisible());
        // Each step starts from the row the previous one left, so their order matters: 1+10=11,
        // 11+1=12, last 25, 25-10=15, 15-1=14, first 1.
        const struct {
            int botao;
            const char *dica;
            int linha;   // the row afterwards
        } passos[] = {
            {4, "Avança 10 itens", 11}, {3, "Avança para o próximo item", 12}, {5, "Vai para o último item", 25},
            {1, "Volta 10 itens", 15},  {2, "Retorna ao item anterior", 14},   {0, "Vai para o primeiro item", 1},
        };
        for (const auto &p : passos) {
            QToolButton *b = d.BotaoNavegador(p.botao);
            ASSERT_NE(b, nullptr) << p.dica;
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(p.dica));
            b->click();
            // The query's position and the displayed field are checked separately, because the
            // cursor could move without the dialog refreshing.
            EXPECT_EQ(q->RecNo(), p.linha) << p.dica;
            EXPECT_EQ(Valor(d, "codigo"), QString::number(p.linha)) << p.dica;
        }
    });
}

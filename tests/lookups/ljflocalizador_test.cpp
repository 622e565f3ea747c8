// The lookup frame on a small dialog of its own over partner rows: the multi-select mode with
// its tick column (click, Space, mark all, unmark all, invert), OK collecting the ticked rows in
// grid order, the nothing-selected error, the keys, and a lookup never writing the database;
// the widgets of the filter side.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "lookups/ljflocalizador.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A lookup of partners 901..905 of branch 009, one filter: the name starts with.
class TfrmLocalizaTeste : public TfrmLocalizador {
public:
    explicit TfrmLocalizaTeste(Connection &c) : TfrmLocalizador(u"frmLocalizaTeste"_s, u"Pesquisa teste"_s), q(&c, this)
    {
        q.SetCachedUpdates(true);
        edNome = new QLineEdit;
        edNome->setObjectName(u"edNome"_s);
        Paginas()->addTab(edNome, u"Geral"_s);
        LigaResultado(&q);
        LigaTeclas();
    }
    bool Seleciona(QStringList &chaves)
    {
        DefineMultiSelecao(true);
        const bool ok = MostraModal() == QDialog::Accepted;
        DefineMultiSelecao(false);
        if (ok)
            chaves << Marcados();
        return ok;
    }
    bool Escolhe(QString &codcli)
    {
        const bool ok = MostraModal() == QDialog::Accepted;
        if (ok)
            codcli = escolha;
        return ok;
    }

    Query q;
    QLineEdit *edNome;
    QString escolha;
    int pesquisas = 0;

protected:
    void ExecutaPesquisa() override
    {
        ++pesquisas;
        q.Close();
        ResultadoFechado();
        q.SQL().Assign({u"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, CODCLI, SIGNAT, NOMCLI FROM TT_CLI"_s,
                        u" WHERE FILCLI = '009' AND NOMCLI LIKE "_s + QuotedStr(edNome->text() + u'%'),
                        u" ORDER BY CODCLI DESC"_s});
        ConfiguraColunas();
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            return;
        }
        ResultadoAberto();
    }
    Query *Resultado() const override { return const_cast<Query *>(&q); }
    void TomaEscolha() override { escolha = q.FieldByName(u"CODCLI"_s).AsString(); }
    void LimpaEscolha() override { escolha.clear(); }
    bool TemEscolha() const override { return !escolha.trimmed().isEmpty(); }
    QString TextoNadaSelecionado() const override { return u"Nenhum parceiro foi selecionado"_s; }
    QString ChaveLinha() const override { return q.FieldByName(u"CODCLI"_s).AsString(); }
};

}  // namespace

class LocalizadorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"localizador"_s);
        suite->Exec(uR"(
            INSERT INTO td_fil (codfil, nomfil) VALUES ('009', 'FILIAL NOVE') ON CONFLICT DO NOTHING;
            INSERT INTO tt_cli (filcli, codcli, nomcli, signat) VALUES
              ('009', '   901', 'ALFA', 2), ('009', '   902', 'BETA', -4), ('009', '   903', 'GAMA', 2),
              ('009', '   904', 'DELTA', 2), ('009', '   905', 'EPSILON', 2);)"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        form = new TfrmLocalizaTeste(suite->Db());
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete form;
        DefineTipoBanco(0);
    }
    void AoMostrar(std::function<void()> acao)
    {
        SetModalRunner([acao](QDialog &d) {
            d.setResult(QDialog::Rejected);
            d.show();
            acao();
            d.hide();
            return d.result();
        });
    }
    QString Soma()
    {
        Query q(&suite->Db());
        q.SQL().Add(u"SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) AS s FROM tt_cli t"_s);
        q.Open();
        return q.FieldByName(u"s"_s).AsString();
    }

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
    TfrmLocalizaTeste *form = nullptr;
};
DatabaseSuite *LocalizadorTest::suite = nullptr;

TEST_F(LocalizadorTest, MultiSelectReturnsTheTickedRowsInGridOrder)
{
    const QString antes = Soma();
    AoMostrar([this] {
        EXPECT_FALSE(form->bt_MarcaTodos()->isVisible());
        QTest::keyClick(form->edNome, Qt::Key_F4);
        EXPECT_TRUE(form->bt_MarcaTodos()->isVisible());
        EXPECT_TRUE(form->bt_InvSelecao()->isVisible());
        DBGrid *g = form->Grade();
        // rows: 905 904 903 902 901
        form->bt_MarcaTodos()->click();
        form->q.SetRecNo(2);
        QTest::keyClick(g, Qt::Key_Space);                // unticks 904
        EXPECT_EQ(form->q.RecNo(), 2);
        form->bt_InvSelecao()->click();                   // only 904 ticked
        EXPECT_EQ(form->q.RecNo(), 2);                    // the grid's row stays
        form->q.SetRecNo(5);
        QTest::keyClick(g, Qt::Key_Space);                // + 901
        form->q.SetRecNo(3);
        QTest::keyClick(g, Qt::Key_Space);                // + 903
        QTest::keyClick(g, Qt::Key_F12);
    });
    QStringList chaves;
    ASSERT_TRUE(form->Seleciona(chaves));
    EXPECT_EQ(chaves, (QStringList{u"   904"_s, u"   903"_s, u"   901"_s}));
    EXPECT_EQ(form->q.RecNo(), 1);

    AoMostrar([this] {
        QTest::keyClick(form->edNome, Qt::Key_F4);
        form->bt_MarcaTodos()->click();
        form->bt_DesmarcaTodos()->click();
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    chaves.clear();
    ASSERT_TRUE(form->Seleciona(chaves));
    EXPECT_TRUE(chaves.isEmpty());
    EXPECT_EQ(Soma(), antes);   // ticks never reach the database
}

TEST_F(LocalizadorTest, SingleChoiceNeedsARowAndEscCancels)
{
    AoMostrar([this] {
        QTest::keyClick(form->edNome, Qt::Key_F12);       // OK disabled before a search: nothing
        EXPECT_TRUE(respostas.Texts().isEmpty());
        form->edNome->setText(u"GA"_s);
        QTest::keyClick(form->edNome, Qt::Key_F4);
        form->edNome->setText(u"ZZZ"_s);
        QTest::keyClick(form->edNome, Qt::Key_F4);        // empty result: no choice left
        QTest::keyClick(form->edNome, Qt::Key_F12);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum parceiro foi selecionado"_s});
        EXPECT_TRUE(form->isVisible());                   // the dialog stays
        QTest::keyClick(form->edNome, Qt::Key_Escape);
    });
    QString cod = u"x"_s;
    EXPECT_FALSE(form->Escolhe(cod));
    EXPECT_EQ(cod, u"x"_s);
    EXPECT_EQ(form->pesquisas, 2);

    AoMostrar([this] {
        form->edNome->setText(u"GA"_s);
        QTest::keyClick(form->edNome, Qt::Key_Return);    // Enter in a filter moves on, no search
        EXPECT_EQ(form->pesquisas, 2);
        QTest::keyClick(form->edNome, Qt::Key_F4);
        QTest::keyClick(form->Grade(), Qt::Key_Return);   // Enter on the grid chooses
    });
    EXPECT_TRUE(form->Escolhe(cod));
    EXPECT_EQ(cod, u"   903"_s);
    EXPECT_EQ(form->q.FieldByName(u"NOMCLI"_s).AsString(), u"GAMA"_s);   // the result left open
}

TEST_F(LocalizadorTest, StatusPictureFollowsTheSignature)
{
    AoMostrar([this] {
        QTest::keyClick(form->edNome, Qt::Key_F4);
        DBGrid *g = form->Grade();
        const int col = g->ColumnIndex(u"signat"_s);
        ASSERT_GE(col, 0);
        EXPECT_EQ(g->ColumnKind(col), GridColumnKind::Picture);
        EXPECT_EQ(g->ColumnKind(g->ColumnIndex(u"virtual"_s)), GridColumnKind::CheckBox);
    });
    QString cod;
    form->Escolhe(cod);
}

// The filter side's widgets: a group whose box switches the fields of its tag, text boxes with
// their length and upper-case rule, and date boxes that start blank.
TEST(FiltrosLocalizador, GroupBoxesTextAndDateBoxes)
{
    QWidget pagina;
    new QVBoxLayout(&pagina);
    QCheckBox *caixa = nullptr;
    QGroupBox *grupo = GrupoFiltro(&pagina, u"gbPlacas"_s, u"Placas"_s, caixa, u"ck_Placas"_s, u"Placa"_s, 3);
    ASSERT_NE(caixa, nullptr);
    EXPECT_EQ(grupo->objectName(), u"gbPlacas"_s);
    EXPECT_EQ(grupo->title(), u"Placas"_s);
    EXPECT_EQ(caixa->objectName(), u"ck_Placas"_s);
    EXPECT_EQ(caixa->text(), u"Placa"_s);
    EXPECT_EQ(pagina.layout()->indexOf(grupo), 0);

    QLineEdit *placa = CaixaTexto(u"ed_Placas"_s, 7, Maiusculas::Sempre, grupo, 3);
    QLineEdit *digitada = CaixaTexto(u"ed_Serie"_s, 0, Maiusculas::AoDigitar, grupo, 3);
    QLineEdit *livre = CaixaTexto(u"ed_Obs"_s, 0, Maiusculas::Nao, grupo);
    QLineEdit *nome = CaixaLeitura(u"ed_Nome"_s, grupo);
    QDateEdit *data = CaixaData(u"dt_Ini"_s, grupo, 3);
    // the tag ties the fields to the group's box; an untagged field is left alone
    HabilitaFiltro(grupo, TagControle(caixa), false);
    for (QWidget *w : std::initializer_list<QWidget *>{placa, digitada, data})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(livre->isEnabled());
    EXPECT_TRUE(caixa->isEnabled());
    EXPECT_FALSE(livre->property("Tag").isValid());
    HabilitaFiltro(grupo, 3, true);

    placa->setText(u"abc1234x"_s);
    EXPECT_EQ(placa->text(), u"ABC1234"_s);
    digitada->setText(u"u1"_s);
    EXPECT_EQ(digitada->text(), u"u1"_s);
    QTest::keyClicks(digitada, "d");
    EXPECT_EQ(digitada->text(), u"U1D"_s);
    QTest::keyClicks(livre, "obs");
    EXPECT_EQ(livre->text(), u"obs"_s);
    EXPECT_TRUE(nome->isReadOnly());
    EXPECT_EQ(nome->focusPolicy(), Qt::NoFocus);

    EXPECT_TRUE(DataEmBranco(data));
    EXPECT_EQ(data->text().trimmed(), QString());
    data->setDate(QDate(2026, 3, 1));
    EXPECT_FALSE(DataEmBranco(data));
    EXPECT_EQ(data->text(), u"01/03/2026"_s);
    data->setDate(DiaEmBranco());
    EXPECT_TRUE(DataEmBranco(data));
}

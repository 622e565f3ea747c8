// The lookup frame on a small dialog of its own over partner rows: the multi-select mode with
// its tick column (click, Space, mark all, unmark all, invert), OK collecting the ticked rows in
// grid order, the nothing-selected error, the keys, and a lookup never writing the database;
// the widgets of the filter side.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "lookups/ljflocalizador.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"
#include "support/linhas_sql.h"
#include "support/testdb.h"

#include <QApplication>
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
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A lookup of partners 901..905 of branch 009, one filter: the name starts with.
class TfrmLocalizaTeste : public TfrmLocalizador {
public:
    explicit TfrmLocalizaTeste(Connection &c, const QString &nome = u"frmLocalizaTeste"_s,
                               const QString &titulo = u"Pesquisa teste"_s)
        : TfrmLocalizador(nome, titulo), q(&c, this)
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

// A test lookup on a database of the suite's own, made for each test, answered by the step given
// when it shows.
template <typename Tela>
class LocalizadorDeTeste : public LocalizadorTeste<Tela> {
protected:
    static void CriaBanco(const QString &nome, const QString &linhas)
    {
        LocalizadorTeste<Tela>::CriaSuite(nome, {});
        LocalizadorTeste<Tela>::suite->Exec(linhas);
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        this->form = new Tela(this->suite->Db());
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete this->form;
        DefineTipoBanco(0);
    }

    ScriptedAnswerer respostas;
};

class LocalizadorTest : public LocalizadorDeTeste<TfrmLocalizaTeste> {
protected:
    static void SetUpTestSuite()
    {
        CriaBanco(u"localizador"_s, uR"(
            INSERT INTO td_fil (codfil, nomfil) VALUES ('009', 'FILIAL NOVE') ON CONFLICT DO NOTHING;
            INSERT INTO tt_cli (filcli, codcli, nomcli, signat) VALUES
              ('009', '   901', 'ALFA', 2), ('009', '   902', 'BETA', -4), ('009', '   903', 'GAMA', 2),
              ('009', '   904', 'DELTA', 2), ('009', '   905', 'EPSILON', 2);)"_s);
    }
    QString Soma()
    {
        Query q(&suite->Db());
        q.SQL().Add(u"SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) AS s FROM tt_cli t"_s);
        q.Open();
        return q.FieldByName(u"s"_s).AsString();
    }
};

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

namespace {

// A lookup read page by page over the 710 partners of branch 008, in the order of their
// surname (often null), name (null for a few) and key: most rows tie with others on the first
// columns, and the pages end inside those ties.
class TfrmPaginadoTeste : public TfrmLocalizaTeste {
public:
    explicit TfrmPaginadoTeste(Connection &c) : TfrmLocalizaTeste(c, u"frmPaginadoTeste"_s, u"Pesquisa paginada"_s) {}

protected:
    void ExecutaPesquisa() override
    {
        q.Close();
        ResultadoFechado();
        OrdemPaginada ordem;
        ordem.Por(u"ULTNOM"_s, u"ULTNOM"_s, u"''"_s).Por(u"NOMCLI"_s, u"NOMCLI"_s, u"''"_s);
        ordem.Por(u"FILCLI"_s, u"FILCLI"_s).Por(u"CODCLI"_s, u"CODCLI"_s);
        q.SQL().Assign({u"SELECT "_s + MarcaPagina() + u", CODCLI, SIGNAT, NOMCLI, ULTNOM, FILCLI FROM TT_CLI"_s,
                        u" WHERE FILCLI = '008' AND "_s + ordem.Apos(), u" ORDER BY "_s + ordem.Expressoes(),
                        LimitePagina()});
        ConfiguraColunas();
        AbreResultadoPaginado(q, ordem, u"Nenhum parceiro"_s);
    }
    void TomaEscolha() override {}
    void LimpaEscolha() override {}
    bool TemEscolha() const override { return true; }
};

QStringList Chaves(Query &q)
{
    QStringList r;
    for (int i = 0; i < q.RecordCount(); ++i)
        r << q.ValueAt(i, q.FieldByName(u"CODCLI"_s).Index()).toString();
    return r;
}

// The keys of branch 008's partners in the lookup's order (nulls last), as the server sorts them.
QStringList ChavesNaOrdem(Connection &c)
{
    return LinhasSql(c, u"SELECT codcli FROM tt_cli WHERE filcli = '008' ORDER BY ultnom, nomcli, filcli, codcli"_s);
}

}  // namespace

class LocalizadorPaginadoTest : public LocalizadorDeTeste<TfrmPaginadoTeste> {
protected:
    static void SetUpTestSuite()
    {
        CriaBanco(u"localizador_paginado"_s, uR"(
            INSERT INTO td_fil (codfil, nomfil) VALUES ('008', 'FILIAL OITO') ON CONFLICT DO NOTHING;
            INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, signat)
            SELECT '008', lpad(n::text, 6), CASE WHEN n % 97 = 0 THEN NULL ELSE 'PESSOA ' || n % 37 END,
                   CASE WHEN n % 11 = 0 THEN NULL ELSE 'SOBRENOME ' || n % 5 END, 2
              FROM generate_series(1, 710) n;)"_s);
    }
};

// Each page starts after the last row read, by the values of the order's columns in that row:
// every row comes once, in order, across pages that end inside ties and nulls, also when
// another station adds or removes a row among those already read.
TEST_F(LocalizadorPaginadoTest, EachPageStartsAfterTheLastRowRead)
{
    struct Caso {
        const char *nome;
        QString entrePaginas;   // what another station does after the first page
        QString desfaz;
    };
    const Caso casos[] = {
        {"ties and nulls across pages", QString(), QString()},
        {"a partner added among the rows read",
         u"INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES ('008', '   000', 'PESSOA 0', 'SOBRENOME 0')"_s,
         u"DELETE FROM tt_cli WHERE filcli = '008' AND codcli = '   000'"_s},
        {"a partner removed among the rows read", u"UPDATE tt_cli SET filcli = '009' WHERE filcli = '008' AND codcli = '   005'"_s,
         u"UPDATE tt_cli SET filcli = '008' WHERE filcli = '009' AND codcli = '   005'"_s},
    };
    for (const Caso &c : casos) {
        QStringList primeira, lidas, esperadas;
        AoMostrar([&] {
            form->Pesquisar();
            primeira = Chaves(form->q);
            if (!c.entrePaginas.isEmpty())
                suite->Exec(c.entrePaginas);
            // the rows of the first page, then those after its last row as they are now
            const QStringList agora = ChavesNaOrdem(suite->Db());
            esperadas = primeira + agora.mid(agora.indexOf(primeira.last()) + 1);
            LinhasAoRolar(form->q, 3);
            lidas = Chaves(form->q);
        });
        form->Seleciona(lidas);
        if (!c.desfaz.isEmpty())
            suite->Exec(c.desfaz);
        EXPECT_EQ(primeira.size(), 300) << c.nome;
        EXPECT_EQ(lidas.size(), esperadas.size()) << c.nome;
        EXPECT_EQ(lidas, esperadas) << c.nome;
        EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nome;
    }
    EXPECT_EQ(ChavesNaOrdem(suite->Db()).size(), 710);
}

// "Marcar todos" and "Inverter seleção" read every row not read yet in one statement, which
// brings them ticked; the rows read before are marked or inverted; OK gives the ticked rows in
// grid order.
TEST_F(LocalizadorPaginadoTest, MarkAllAndInvertReadTheRowsLeftInOneStatement)
{
    const QStringList todas = ChavesNaOrdem(suite->Db());
    ASSERT_EQ(todas.size(), 710);
    struct Caso {
        const char *nome;
        bool inverte;
        QStringList esperadas;
    };
    const Caso casos[] = {
        {"mark all", false, todas},
        {"invert with the second row ticked", true, QStringList(todas.first()) + todas.mid(2)},
    };
    for (const Caso &c : casos) {
        const testdb::PreparedRuns execucoes(suite->Db());
        int lidasAntes = 0, lidasDepois = 0;
        AoMostrar([&] {
            form->Pesquisar();
            lidasAntes = form->q.RecordCount();
            if (c.inverte) {
                form->q.SetRecNo(2);
                form->Grade()->setFocus();
                QTest::keyClick(form->Grade(), Qt::Key_Space);
                form->bt_InvSelecao()->click();
            } else {
                form->bt_MarcaTodos()->click();
            }
            lidasDepois = form->q.RecordCount();
            QTest::keyClick(form->Grade(), Qt::Key_F12);
        });
        QStringList marcadas;
        ASSERT_TRUE(form->Seleciona(marcadas)) << c.nome;
        EXPECT_EQ(lidasAntes, 300) << c.nome;
        EXPECT_EQ(lidasDepois, 710) << c.nome;
        EXPECT_EQ(marcadas, c.esperadas) << c.nome;
        // the first page and every row left: two runs of the one statement
        const testdb::PreparedRuns::Use uso = execucoes.Since(u"%NOMCLI, ULTNOM, FILCLI FROM TT_CLI%"_s);
        EXPECT_EQ(uso.statements, 1) << c.nome;
        EXPECT_EQ(uso.runs, 2) << c.nome;
    }
}

// Esc stops "Marcar todos" or "Inverter seleção" while it reads the rows left: the rows read
// keep the ticks they had (the rows read are ticked before the rest is asked for), with no
// message; pressed again once the other station is done, every row is ticked or inverted.
TEST_F(LocalizadorPaginadoTest, EscStopsMarkAllWhileItReadsTheRowsLeft)
{
    struct Caso {
        const char *nome;
        bool inverte;
        int marcadasAoFim;
    };
    const Caso casos[] = {
        {"mark all", false, 710},
        {"invert with the second row ticked", true, 709},
    };
    for (const Caso &c : casos) {
        Connection outra(u"OutraMarcaTodos"_s), vigia(u"VigiaMarcaTodos"_s);
        outra.Open(testdb::params(suite->Name()));
        vigia.Open(testdb::params(suite->Name()));
        const int pid = suite->Db().BackendPid();
        int lidasParado = 0, lidasDepois = 0;
        QStringList marcasAntes, marcasParado;
        bool esperou = false;
        const auto marcas = [this] {
            QStringList r;
            for (int i = 0; i < form->q.RecordCount(); ++i)
                r << form->q.ValueAt(i, form->q.FieldByName(u"VIRTUAL"_s).Index()).toString();
            return r;
        };
        QPushButton *botao = c.inverte ? form->bt_InvSelecao() : form->bt_MarcaTodos();
        AoMostrar([&] {
            form->Pesquisar();
            if (c.inverte) {
                form->q.SetRecNo(2);
                form->Grade()->setFocus();
                QTest::keyClick(form->Grade(), Qt::Key_Space);
            }
            marcasAntes = marcas();
            // another station holds the partners while it changes them
            outra.StartTransaction();
            outra.ExecuteDirect(u"LOCK TABLE tt_cli IN ACCESS EXCLUSIVE MODE"_s);
            QTimer relogio;
            QObject::connect(&relogio, &QTimer::timeout, [&] {
                if (testdb::waitingForLock(vigia, pid)) {
                    esperou = true;
                    relogio.stop();
                    QTest::keyClick(form->Grade(), Qt::Key_Escape);
                }
            });
            relogio.start(10);
            botao->click();
            relogio.stop();
            outra.Rollback();
            lidasParado = form->q.RecordCount();
            marcasParado = marcas();
            botao->click();
            lidasDepois = form->q.RecordCount();
            QTest::keyClick(form->Grade(), Qt::Key_F12);
        });
        QStringList marcadas;
        ASSERT_TRUE(form->Seleciona(marcadas)) << c.nome;
        EXPECT_TRUE(esperou) << c.nome;
        EXPECT_EQ(lidasParado, 300) << c.nome;
        EXPECT_EQ(marcasParado, marcasAntes) << c.nome;
        EXPECT_EQ(marcasAntes.count(u"T"_s), c.inverte ? 1 : 0) << c.nome;
        EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nome << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(lidasDepois, 710) << c.nome;
        EXPECT_EQ(marcadas.size(), c.marcadasAoFim) << c.nome;
    }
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

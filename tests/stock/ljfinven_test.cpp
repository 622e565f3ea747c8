// The inventory screen on the real server: loading by the padded number, the difference
// following the typed count, the save's validation, cancelling and reactivating, the application
// posting each difference as a stock entry (and the balances the database keeps from them),
// adding items with their refusals, and two stations counting one inventory without losing a
// count or posting it twice.
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljlocalizadores.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdacpro.h"
#include "stock/ljdinvab.h"
#include "stock/ljdinven.h"
#include "stock/ljfcoletor.h"
#include "stock/ljfinvab.h"
#include "stock/ljfinven.h"
#include "stock/ljucoletor.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"
#include "importacao_dialogos.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QPushButton>
#include <QScopeGuard>
#include <QPoint>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;

// The generation, import, export, search and sheets as the screen calls them.
class AcoesGravadas : public AcoesInventario {
public:
    bool Novo(QString &, QString &) override { chamadas << u"Novo"_s; return false; }
    void Importa(const QString &f, const QString &s) override { chamadas << u"Importa "_s + f + s; }
    void Exporta(const QString &f, const QString &s) override { chamadas << u"Exporta "_s + f + s; }
    void ImprimeFolha(int tipo, const QString &f, const QString &s, const QString &pasta, const QString &) override
    {
        chamadas << u"Folha %1 %2%3 %4"_s.arg(tipo).arg(f, s, pasta);
    }
    bool Busca(QString &, QString &) override { chamadas << u"Busca"_s; return false; }
    QStringList chamadas;
};

QString Seq(const QString &n) { return n.rightJustified(10, u' '); }

} // namespace

class InventarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"inventario"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // the jeans at a replacement cost of 10.00, for the values of the entries; the units
        suite->Exec(u"UPDATE tt_gra SET cusrep = 10 WHERE codmat IN ('    2', '    3');"
                    "INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE'), ('KT', 'KIT') ON CONFLICT DO NOTHING;"
                    // two sizes of the jeans without any balance row, for items added on the screen
                    "INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES"
                    " (14, 1, 'GG', 'EXTRA GRANDE', 4, 1), (15, 1, 'XG', 'XG', 5, 1);"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep) VALUES"
                    " ('001', '    2', 3, 14, 'CAL200-AZ-GG', 10), ('001', '    2', 3, 15, 'CAL200-AZ-XG', 10)"_s);
        // where a case makes the server refuse the work (a row of tw_falha names the place): at
        // the COMMIT of anything that wrote items, or at the header's closing by an application
        suite->Exec(uR"(
            CREATE TABLE tw_falha (onde text);
            CREATE FUNCTION tw_falha_forcada() RETURNS trigger LANGUAGE plpgsql AS $$
            BEGIN
              IF EXISTS (SELECT 1 FROM tw_falha WHERE onde = TG_ARGV[0]) THEN
                RAISE EXCEPTION 'falha forçada (%)', TG_ARGV[0];
              END IF;
              RETURN NULL;
            END $$;
            CREATE CONSTRAINT TRIGGER tg_falha_commit AFTER INSERT OR UPDATE OR DELETE ON tt_iin
              DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION tw_falha_forcada('commit');
            CREATE TRIGGER tg_falha_encerra AFTER UPDATE ON tt_inv FOR EACH ROW WHEN (NEW.flgest = 'E')
              EXECUTE FUNCTION tw_falha_forcada('encerra');
        )"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     3"_s;
        TfrmInventario::DefineEscolhaImpressao(0);
        // a typed reference is a direct hit; the grade-item dialog is not part of these tests
        LocalizadoresPrograma().LocalizaGrade = [](QString &r, bool) { return !r.trimmed().isEmpty(); };
        outra.Open(testdb::params(suite->Name()));
        dm = std::make_unique<TdmInventario>(nullptr, &suite->Geral());
        frm = std::make_unique<TfrmInventario>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->SetAcoes(&acoes);
        frm->resize(1200, 600);
        frm->show();
        frm->activateWindow();
        ++numero;
        seq = QString::number(500 + numero);
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        frm.reset();
        dm.reset();
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        outra.Close();
        Falha(QString());
    }

    // The screen created again, on the test's data module.
    void NovaTela()
    {
        frm.reset();
        frm = std::make_unique<TfrmInventario>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->SetAcoes(&acoes);
        frm->resize(1200, 600);
        frm->show();
        frm->activateWindow();
    }
    // The place where the server refuses the next saves ("commit", "encerra"); empty: nowhere.
    static void Falha(const QString &onde)
    {
        suite->Exec(onde.isEmpty() ? u"DELETE FROM tw_falha"_s : u"INSERT INTO tw_falha VALUES ('%1')"_s.arg(onde));
    }
    // A size of the jeans of its own, in no inventory and without stock: its reference.
    static QString TamanhoNovo()
    {
        static int tamanho = 40;
        ++tamanho;
        suite->Exec(u"INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES (%1, 1, 'T%1', 'T%1', %1, 1);"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep) VALUES"
                    " ('001', '    2', 3, %1, 'CAL200-AZ-T%1', 10)"_s.arg(tamanho));
        return u"CAL200-AZ-T%1"_s.arg(tamanho);
    }
    // Answers the import's dialogs: the collector chosen by the start of its name, the file, and
    // the review confirmed.
    void ImportaraDe(const QString &coletor, const QString &arquivo)
    {
        SetModalRunner([coletor, arquivo](QDialog &d) {
            return RespondeImportacao(d, coletor, arquivo, [](TfrmColetor &r) {
                r.show();
                QTest::keyClick(r.gdColetor, Qt::Key_F12);
                return r.result();
            });
        });
    }
    QString Arquivo(const QString &nome, const QByteArray &conteudo)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }
    QStringList Itens(const QString &numero)
    {
        return Le(u"SELECT numite || '|' || codtam || '|' || COALESCE(conult::float8::text, '') FROM tt_iin"
                  " WHERE codfil = '001' AND sequen = '%1' ORDER BY numite"_s.arg(Seq(numero)));
    }

    // An inventory of branch 001 (or another) with items of the jeans: each item's stock and
    // first and last counts ("" for none).
    struct Item {
        int tam;
        QString qtdest, conpri, conult;
        QString codmat = u"    2"_s;
        int cor = 3;
    };
    void Cria(const QString &numero, const QList<Item> &itens, const QString &flgest = u"A"_s,
              const QString &codfil = u"001"_s, const QString &titulo = u"JEANS"_s)
    {
        suite->Exec(u"INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, datcri, flgest, codmul) VALUES"
                    " ('%1', '%2', '%3', '001', '     2', timestamp '2026-03-10 14:25:36', '%4', NULL)"_s
                        .arg(codfil, Seq(numero), titulo, flgest));
        int n = 0;
        for (const Item &i : itens) {
            const auto v = [](const QString &x) { return x.isEmpty() ? u"NULL"_s : x; };
            suite->Exec(u"INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv,"
                        " conpri, conult) VALUES ('%1', '%2', %3, '001', '%4', %5, %6, %7, 0, %8, %9)"_s
                            .arg(codfil, Seq(numero))
                            .arg(++n)
                            .arg(i.codmat)
                            .arg(i.cor)
                            .arg(i.tam)
                            .arg(i.qtdest, v(i.conpri), v(i.conult)));
        }
    }
    QStringList Le(const QString &sql) { return LinhasSql(outra, sql); }
    template <typename T> T *W(const char *nome) { return frm->findChild<T *>(QString::fromLatin1(nome)); }
    // Chooses the branch and types the number, then leaves the field.
    void Carrega(const QString &numero, const QString &codfil = u"001"_s)
    {
        auto *cb = W<QComboBox>("cbFilial");
        cb->setCurrentIndex(cb->findData(codfil));
        auto *e = W<QLineEdit>("edNumero");
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, numero);
        Q_EMIT e->editingFinished();   // leaving the field
        QCoreApplication::processEvents();
    }
    Query &Itens() { return *dm->quDin_ItensInventario; }
    bool VaiParaItem(int numite)
    {
        Query &q = Itens();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(u"NUMITE"_s).AsInteger() == numite)
                return true;
        return false;
    }
    // Types into a cell of the current row: its editor, the text, Enter.
    void DigitaCelula(const QString &campo, const QString &texto)
    {
        auto *g = W<DBGrid>("gdItens");
        // the editor of an earlier cell is gone before this one opens
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        QLineEdit *e = nullptr;
        for (QLineEdit *l : g->findChildren<QLineEdit *>())
            if (l->isVisible())
                e = l;
        ASSERT_NE(e, nullptr) << campo.toStdString();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void Conta(int numite, const QString &texto)
    {
        ASSERT_TRUE(VaiParaItem(numite)) << numite;
        DigitaCelula(u"CONULT"_s, texto);
    }
    QString Diferenca(int numite)
    {
        EXPECT_TRUE(VaiParaItem(numite));
        return QString::number(Itens().FieldByName(u"DIFERE"_s).AsFloat(), 'f', 2);
    }
    QStringList Lancamentos(const QString &numero)
    {
        return Le(u"SELECT codtam, qtdmov::float8, vlrmov::float8, tiplan, codmul, docume, filusu, codusu, tipmov, sitmov FROM tt_lan"
                  " WHERE docume = '001/%1' ORDER BY codtam"_s.arg(numero));
    }
    void Ok() { QTest::keyClick(W<QLineEdit>("edTitulo"), Qt::Key_F12); }

    Connection outra{u"OutraEstacaoInventario"_s};
    ScriptedAnswerer respostas;
    AcoesGravadas acoes;
    std::unique_ptr<TdmInventario> dm;
    std::unique_ptr<TfrmInventario> frm;
    QString seq;
    QTemporaryDir pasta;
    static inline int numero = 0;
};

TEST_F(InventarioTest, LoadsByTheNumberPaddedWithBlanksAndOnlyTheWorkBranchEdits)
{
    Cria(u"53"_s, {{11, u"7"_s, u""_s, u""_s}}, u"A"_s, u"001"_s, u"CINQUENTA E TRES"_s);
    Cria(u"0053"_s, {{11, u"7"_s, u""_s, u""_s}}, u"A"_s, u"001"_s, u"ZERO ZERO"_s);
    Cria(u"54"_s, {{11, u"7"_s, u""_s, u""_s}}, u"A"_s, u"002"_s, u"CAMPINAS"_s);
    struct Caso {
        QString numero, codfil, titulo, mensagem;
        bool edicao;
    };
    const QList<Caso> casos = {
        {u"53"_s, u"001"_s, u"CINQUENTA E TRES"_s, {}, true},          // eight blanks and 53
        {u"0053"_s, u"001"_s, u"ZERO ZERO"_s, {}, true},               // another number
        {u"99"_s, u"001"_s, {}, u"Código não existe!"_s, false},       // none
        {u"54"_s, u"002"_s, u"CAMPINAS"_s,                             // another branch: read-only
         u"Para editar esse inventário é preciso estar logado na respectiva filial"_s, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero.toStdString());
        respostas.Clear();
        Carrega(c.numero, c.codfil);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(frm->EmEdicao(), c.edicao);
        EXPECT_EQ(W<QLineEdit>("edTitulo")->text(), c.titulo);
        if (c.edicao) {
            EXPECT_EQ(W<QLineEdit>("edNumero")->text(), Seq(c.numero));
            EXPECT_EQ(Itens().RecordCount(), 1);
            EXPECT_EQ(W<QLineEdit>("edSituacao")->text(), u"Aberto"_s);
            EXPECT_EQ(Itens().FieldByName(u"LOCALI"_s).AsString().size(), 40);
            respostas.Queue(mb::IDYES);
            EXPECT_TRUE(frm->btDesfazClick());
        } else if (c.codfil == u"002"_s) {
            EXPECT_FALSE(Itens().Active());
            EXPECT_FALSE(W<QWidget>("gbCabecalho")->isEnabled());
            EXPECT_FALSE(frm->AcaoMenu(0)->isEnabled());
            W<QLineEdit>("edNumero")->clear();
        } else {
            EXPECT_TRUE(W<QLineEdit>("edNumero")->text().isEmpty());
        }
    }
}

// Each item shows the quantity in transit to the inventory's branch: its purchase items still in
// transit, of every sub-stock for an inventory of every sub-stock, else of its own; not those
// entered or cancelled, nor those bound for another branch.
TEST_F(InventarioTest, EachItemShowsTheQuantityInTransitToItsBranch)
{
    Cria(u"62"_s, {{11, u"5"_s, u""_s, u""_s}, {12, u"5"_s, u""_s, u""_s}, {13, u"5"_s, u""_s, u""_s}});
    suite->Exec(u"INSERT INTO tt_com (codfil, sequen, filfor, codfor, datope, datcmp) VALUES"
                " ('001', '     TRA62', '001', '     1', localtimestamp(0), localtimestamp(0)),"
                " ('002', '     TRA62', '001', '     1', localtimestamp(0), localtimestamp(0));"
                "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, sitmov) VALUES"
                " ('001', '     TRA62', 1, '001', '    2', 3, 11, 0, 2, 'T'),"
                " ('001', '     TRA62', 2, '001', '    2', 3, 11, 1, 3, 'T'),"
                " ('001', '     TRA62', 3, '001', '    2', 3, 12, 0, 4, 'C'),"
                " ('002', '     TRA62', 1, '001', '    2', 3, 13, 0, 7, 'T');"_s);
    const auto limpa = qScopeGuard([] {
        suite->Exec(u"DELETE FROM tt_ico WHERE sequen = '     TRA62'; DELETE FROM tt_com WHERE sequen = '     TRA62';"_s);
    });
    const auto emTransito = [this] {
        QStringList v;
        for (Itens().First(); !Itens().Eof(); Itens().Next())
            v << Itens().FieldByName(u"CODTAM"_s).AsString() + u"="_s
                     + QString::number(Itens().FieldByName(u"EM_TRANSITO"_s).AsFloat());
        v.sort();
        return v;
    };
    struct Caso {
        const char *codmul;
        QStringList esperado;
    } casos[] = {
        {"NULL", {u"11=5"_s, u"12=0"_s, u"13=0"_s}},   // every sub-stock
        {"1", {u"11=3"_s, u"12=0"_s, u"13=0"_s}},      // sub-stock 1 alone
    };
    const auto compilacao = [] {
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT current_setting('jit') || '/' || current_setting('plan_cache_mode') || '/'"
                        " || current_setting('enable_nestloop') || '/' || current_setting('enable_hashjoin') || '/'"
                        " || current_setting('enable_mergejoin') || '/' || current_setting('join_collapse_limit')"_s);
        q.Open();
        return q.Fields(0).AsString();
    };
    const QString antes = compilacao();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codmul);
        suite->Exec(u"UPDATE tt_inv SET codmul = %1 WHERE codfil = '001' AND sequen = '%2'"_s.arg(QString::fromLatin1(c.codmul), Seq(u"62"_s)));
        dm->AbreItens(u"001"_s, Seq(u"62"_s), 0, 0, false);
        EXPECT_EQ(emTransito(), c.esperado);
        // the load leaves the session's settings as it found them
        EXPECT_EQ(compilacao(), antes);
    }
}

TEST_F(InventarioTest, TheDifferenceFollowsTheTypedCountAndANegativeCountIsRefused)
{
    Cria(seq, {{11, u"7"_s, u"5"_s, u""_s}, {12, u"4"_s, u""_s, u""_s}});
    Carrega(seq);
    ASSERT_TRUE(frm->EmEdicao());
    EXPECT_EQ(Diferenca(1), u"-2.00"_s);   // the first count decides
    EXPECT_EQ(Diferenca(2), u"-4.00"_s);   // no count at all: minus the stock
    const QList<std::tuple<int, QString, QString, QStringList>> casos = {
        {1, u"9"_s, u"2.00"_s, {}},
        {1, u""_s, u"-2.00"_s, {}},   // cleared: the first count decides again
        {2, u"4"_s, u"0.00"_s, {}},
        {2, u""_s, u"0.00"_s, {}},    // no count left: 0 on the screen
        {2, u"-3"_s, u"0.00"_s, {u"Valor inválido!"_s}},
        {1, u"6,5"_s, u"-0.50"_s, {}},
    };
    for (const auto &[numite, texto, diferenca, mensagens] : casos) {
        SCOPED_TRACE(texto.toStdString());
        respostas.Clear();
        Conta(numite, texto);
        EXPECT_EQ(Diferenca(numite), diferenca);
        EXPECT_EQ(respostas.Texts(), mensagens);
    }
    ASSERT_TRUE(VaiParaItem(2));
    EXPECT_TRUE(Itens().FieldByName(u"CONULT"_s).IsNull());
    W<DBGrid>("gdItens")->scrollToTop();
    W<DBGrid>("gdItens")->horizontalScrollBar()->setValue(0);
    SalvaTela(frm.get(), u"inventario"_s);
    Ok();
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(Le(u"SELECT numite, conpri::float8, conult::float8 FROM tt_iin WHERE sequen = '%1' ORDER BY numite"_s
                     .arg(Seq(seq))),
              (QStringList{u"1|5|6.5"_s, u"2||"_s}));
}

// The header's dates, creation and application, each shown whole however narrow the window (at
// the least width its layout takes, as at 1366 x 768); an empty closing date, stored as the empty
// date by another program, shows as nothing.
TEST_F(InventarioTest, TheHeaderShowsItsDatesWholeAndAnEmptyDateAsNothing)
{
    struct Caso {
        const char *nota;
        QString flgest, datenc, encerramento;
    };
    const Caso casos[] = {
        {"applied", u"E"_s, u"'2026-12-10 00:15:24'"_s, u"10/12/2026 00:15:24"_s},
        {"open, the empty date stored", u"A"_s, u"'1899-12-30 00:00:00'"_s, QString()},
    };
    // whether the edit shows its text whole: from its start, its last character is in sight
    const auto inteiro = [](QLineEdit *e) {
        e->home(false);
        e->repaint();
        return e->cursorPositionAt(QPoint(e->width() - 1, e->height() / 2)) == e->text().size();
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        const QString numero = seq + QString::number(++n);
        Cria(numero, {{11, u"7"_s, u"5"_s, u""_s}}, c.flgest);
        suite->Exec(u"UPDATE tt_inv SET filenc = '001', codenc = '     2', datenc = %1"
                    " WHERE codfil = '001' AND sequen = '%2'"_s.arg(c.datenc, Seq(numero)));
        Carrega(numero);
        auto *criacao = W<QLineEdit>("edDataCriacao");
        auto *encerramento = W<QLineEdit>("edDataEncerramento");
        EXPECT_EQ(criacao->text(), u"10/03/2026 14:25:36"_s);
        EXPECT_EQ(encerramento->text(), c.encerramento);
        for (const QSize &tamanho : {frm->minimumSizeHint(), QSize(1366, 768)}) {
            frm->resize(tamanho);
            QCoreApplication::processEvents();
            EXPECT_TRUE(inteiro(criacao)) << tamanho.width();
            EXPECT_TRUE(inteiro(encerramento)) << tamanho.width();
        }
        if (c.flgest == u"E"_s)
            SalvaTela(frm.get(), u"inventario_aplicado"_s);
        respostas.Queue(mb::IDYES);
        frm->btDesfazClick();
    }
}

TEST_F(InventarioTest, TheSaveListsEveryProblemInOneBoxAndWritesNothing)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}});
    Carrega(seq);
    ASSERT_TRUE(frm->EmEdicao());
    auto *titulo = W<QLineEdit>("edTitulo");
    titulo->selectAll();
    QTest::keyClick(titulo, Qt::Key_Backspace);
    Conta(1, u"3"_s);
    // two rows added without a reference
    frm->btIncluiItemClick();
    frm->btIncluiItemClick();
    respostas.Clear();
    EXPECT_FALSE(frm->SalvaInventario());
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].caption, u"Erro"_s);
    EXPECT_EQ(respostas.Shown()[0].text,
              u"Título do Inventário deve ser informado!\n"
              "Informe a referência para o último produto inserido!\n"
              "Informe a referência para o último produto inserido!"_s);
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(Le(u"SELECT titinv, (SELECT count(*) FROM tt_iin i WHERE i.sequen = v.sequen), "
                 "(SELECT conult::float8 FROM tt_iin i WHERE i.sequen = v.sequen AND numite = 1) FROM tt_inv v"
                 " WHERE sequen = '%1'"_s.arg(Seq(seq))),
              QStringList{u"JEANS|1|"_s});
}

TEST_F(InventarioTest, ApplyingPostsEachDifferenceAsAStockEntryAndClosesTheInventory)
{
    // stock of each item, its counts, and what applying writes with each answer and date mode
    struct Caso {
        int modo;
        int resposta;
        QStringList lancamentos;
    };
    const QList<Caso> casos = {
        // No: the uncounted item (size 11, stock 7) stays out; equal count (12) writes nothing
        {1, mb::IDNO, {u"13|-3|30|4|0|001/%1|001|     3|A|N"_s, u"100|2|20|1|0|001/%1|001|     3|A|N"_s}},
        // Yes: the uncounted item is an exit of 7
        {2, mb::IDYES,
         {u"11|-7|70|4|0|001/%1|001|     3|A|N"_s, u"13|-3|30|4|0|001/%1|001|     3|A|N"_s,
          u"100|2|20|1|0|001/%1|001|     3|A|N"_s}},
    };
    for (const Caso &c : casos) {
        const QString n = QString::number(600 + c.modo);
        SCOPED_TRACE(n.toStdString());
        // uncounted, counted equal, a loss of 3 and a gain of 2 (the cap, counted first only)
        Cria(n, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u"4"_s}, {13, u"5"_s, u""_s, u"2"_s},
                 {100, u"1"_s, u"3"_s, u""_s, u"    3"_s, 100}});
        const QStringList saldosAntes = Le(u"SELECT codtam, qtdest FROM tt_sal WHERE codfil = '001'"
                                           " AND codmat IN ('    2', '    3') AND codmul = 0 ORDER BY codtam"_s);
        Carrega(n);
        ASSERT_TRUE(frm->EmEdicao());
        respostas.Clear();
        respostas.Queue(mb::IDYES);
        respostas.Queue(c.resposta);
        frm->AcaoMenu(c.modo - 1)->trigger();
        EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja aplicar este Inventário?"_s,
                                                  u"Considerar os produtos não contados como zero?"_s,
                                                  u"Operação realizada com sucesso."_s}));
        QStringList esperado;
        for (const QString &l : c.lancamentos)
            esperado << l.arg(n);
        EXPECT_EQ(Lancamentos(n), esperado);
        EXPECT_EQ(Le(u"SELECT flgest, filenc, codenc, (datenc IS NOT NULL)::text FROM tt_inv WHERE sequen = '%1'"_s.arg(Seq(n))),
                  QStringList{u"E|001|     3|true"_s});
        // the entry's date: the inventory's creation, or the server's now
        const QStringList datas = Le(u"SELECT DISTINCT (datmov = timestamp '2026-03-10 14:25:36')::text,"
                                     " (abs(extract(epoch FROM datmov - localtimestamp)) < 600)::text FROM tt_lan"
                                     " WHERE docume = '001/%1'"_s.arg(n));
        EXPECT_EQ(datas, QStringList{c.modo == 2 ? u"true|false"_s : u"false|true"_s});
        // the database keeps the balances from the entries
        const QStringList saldosDepois = Le(u"SELECT codtam, qtdest FROM tt_sal WHERE codfil = '001'"
                                            " AND codmat IN ('    2', '    3') AND codmul = 0 ORDER BY codtam"_s);
        for (int i = 0; i < saldosAntes.size(); ++i) {
            const QStringList a = saldosAntes[i].split(u'|'), d = saldosDepois.value(i).split(u'|');
            const QStringList l = Le(u"SELECT COALESCE(sum(qtdmov), 0) FROM tt_lan WHERE docume = '001/%1' AND codtam = %2"_s
                                         .arg(n, a[0]));
            EXPECT_DOUBLE_EQ(d.value(1).toDouble(), a[1].toDouble() + l.value(0).toDouble()) << a[0].toStdString();
        }
        EXPECT_FALSE(frm->EmEdicao());
    }
}

TEST_F(InventarioTest, ACancelledInventoryIsNotAppliedAndAtivaOpensItAgain)
{
    Cria(seq, {{11, u"7"_s, u""_s, u"6"_s}});
    Carrega(seq);
    auto *cancela = W<QPushButton>("btCancela");
    EXPECT_EQ(cancela->text(), u"&Cancela"_s);
    cancela->click();
    EXPECT_EQ(cancela->text(), u"&Ativa"_s);
    EXPECT_FALSE(W<QToolButton>("btIncluiItem")->isEnabled());
    respostas.Clear();
    frm->AcaoMenu(0)->trigger();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido aplicar inventário cancelado."_s});
    frm->AcaoMenu(2)->trigger();   // "Salva"
    EXPECT_EQ(Le(u"SELECT flgest FROM tt_inv WHERE sequen = '%1'"_s.arg(Seq(seq))), QStringList{u"C"_s});
    Carrega(seq);
    EXPECT_EQ(cancela->text(), u"&Ativa"_s);
    cancela->click();
    Ok();
    EXPECT_EQ(Le(u"SELECT flgest FROM tt_inv WHERE sequen = '%1'"_s.arg(Seq(seq))), QStringList{u"A"_s});
    EXPECT_TRUE(Lancamentos(seq).isEmpty());
}

TEST_F(InventarioTest, AnItemIsAddedWithItsBalanceUnlessOneOfTheFourRefusalsHolds)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}});
    Carrega(seq);
    struct Caso {
        QString referencia, mensagem;
    };
    const QList<Caso> casos = {
        {u"CAL200-AZ-P"_s, u"Este produto já foi incluido neste inventário"_s},
        {u"CAM100-PT-P"_s, u"Este produto está no inventário [001         1] que esta em aberto!"_s},
        {u"MEI500-CX12"_s, u"Este produto possui controle de embalagem"_s},
        {u"KIT400"_s, u"Este produto é um produto header de KIT e não pode ser inserido neste inventário!"_s},
        {u"BON300"_s, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.referencia.toStdString());
        respostas.Clear();
        frm->btIncluiItemClick();
        DigitaCelula(u"REFPRO"_s, c.referencia);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(Itens().RecordCount(), c.mensagem.isEmpty() ? 2 : 1);
    }
    ASSERT_TRUE(VaiParaItem(2));
    const QStringList saldo = Le(u"SELECT sum(qtdest) FROM tt_sal WHERE codfil = '001' AND codmat = '    3'"_s);   // every sub-stock
    EXPECT_DOUBLE_EQ(Itens().FieldByName(u"QTDEST"_s).AsFloat(), saldo.value(0).toDouble());
    Conta(2, u"1"_s);
    Ok();
    EXPECT_EQ(Le(u"SELECT numite, codmat, conult::float8 FROM tt_iin WHERE sequen = '%1' ORDER BY numite"_s.arg(Seq(seq))),
              (QStringList{u"1|    2|"_s, u"2|    3|1"_s}));
    // removing it again
    Carrega(seq);
    ASSERT_TRUE(VaiParaItem(2));
    W<QToolButton>("btExcluiItem")->click();
    Ok();
    EXPECT_EQ(Le(u"SELECT numite FROM tt_iin WHERE sequen = '%1'"_s.arg(Seq(seq))), QStringList{u"1"_s});
}

TEST_F(InventarioTest, AnItemAddedWhileFiltraHidesHigherNumbersTakesTheNextFreeNumber)
{
    Cria(seq, {{11, u"7"_s, u""_s, u"5"_s}, {12, u"4"_s, u""_s, u"4"_s}, {13, u"5"_s, u""_s, u"5"_s}});
    Carrega(seq);
    W<QPushButton>("btFiltra")->click();
    ASSERT_EQ(Itens().RecordCount(), 1);   // 2 and 3 have no difference
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, u"CAL200-AZ-XG"_s);
    Ok();
    EXPECT_EQ(Le(u"SELECT numite, codtam FROM tt_iin WHERE sequen = '%1' ORDER BY numite"_s.arg(Seq(seq))),
              (QStringList{u"1|11"_s, u"2|12"_s, u"3|13"_s, u"4|15"_s}));
}

TEST_F(InventarioTest, TwoStationsCountingOneInventoryLoseNoCount)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u""_s}, {13, u"5"_s, u""_s, u""_s}});
    // the other station: its own connection and data module, loaded before this one saves
    TdmInventario b(nullptr, &outra);
    ASSERT_TRUE(b.AbreCabecalho(u"001"_s, Seq(seq)));
    b.quInventario->Edit();
    b.AbreItens(u"001"_s, Seq(seq), 0, 0, false);
    Carrega(seq);

    // different items: both stored
    Conta(1, u"6"_s);
    Ok();
    Query &bi = *b.quDin_ItensInventario;
    ASSERT_TRUE(bi.Locate(u"NUMITE"_s, 2));
    bi.Edit();
    bi.FieldByName(u"CONULT"_s).SetValue(3);
    bi.Post();
    EXPECT_NO_THROW(b.Grava());
    EXPECT_EQ(Le(u"SELECT numite, conult::float8 FROM tt_iin WHERE sequen = '%1' ORDER BY numite"_s.arg(Seq(seq))),
              (QStringList{u"1|6"_s, u"2|3"_s, u"3|"_s}));

    // one item at both: the later save writes nothing, names it and keeps its edits
    b.quInventario->Edit();
    b.AbreItens(u"001"_s, Seq(seq), 0, 0, false);
    Carrega(seq);
    Conta(3, u"5"_s);
    Ok();
    ASSERT_TRUE(bi.Locate(u"NUMITE"_s, 3));
    bi.Edit();
    bi.FieldByName(u"CONULT"_s).SetValue(9);
    bi.Post();
    ASSERT_TRUE(bi.Locate(u"NUMITE"_s, 2));
    bi.Edit();
    bi.FieldByName(u"CONULT"_s).SetValue(8);
    bi.Post();
    try {
        b.Grava();
        ADD_FAILURE() << "saved over another station's count";
    } catch (const EInventarioRecusado &e) {
        EXPECT_EQ(e.Message(), TdmInventario::kOutraEstacao.arg(u"3"_s));
    }
    EXPECT_TRUE(bi.UpdatesPending());
    EXPECT_EQ(Le(u"SELECT numite, conult::float8 FROM tt_iin WHERE sequen = '%1' ORDER BY numite"_s.arg(Seq(seq))),
              (QStringList{u"1|6"_s, u"2|3"_s, u"3|5"_s}));

    // items added at both: both kept, with distinct numbers
    b.quInventario->CancelUpdates();
    bi.CancelUpdates();
    b.quInventario->Edit();
    b.AbreItens(u"001"_s, Seq(seq), 0, 0, false);
    Carrega(seq);
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, u"CAL200-AZ-GG"_s);   // no balance row: stock and reserve 0
    ASSERT_TRUE(VaiParaItem(4));
    EXPECT_EQ(Itens().FieldByName(u"QTDEST"_s).AsFloat(), 0.0);
    bi.Append();
    for (const auto &[c, v] : QList<std::pair<QString, QVariant>>{
             {u"CODFIL"_s, u"001"_s}, {u"SEQUEN"_s, Seq(seq)}, {u"NUMITE"_s, 4}, {u"FILMAT"_s, u"001"_s},
             {u"CODMAT"_s, u"    5"_s}, {u"CODCOR"_s, 100}, {u"CODTAM"_s, 31}, {u"QTDEST"_s, 0}, {u"RESERV"_s, 0},
             {u"REFPRO"_s, u"MEI500-UN"_s}})
        bi.FieldByName(c).SetValueOverReadOnly(v);
    bi.Post();
    Ok();
    EXPECT_NO_THROW(b.Grava());
    EXPECT_EQ(Le(u"SELECT numite, codmat, codtam FROM tt_iin WHERE sequen = '%1' AND numite > 3 ORDER BY numite"_s
                     .arg(Seq(seq))),
              (QStringList{u"4|    2|14"_s, u"5|    5|31"_s}));
}

TEST_F(InventarioTest, AStaleScreenCannotReopenAnAppliedInventoryAndApplyingTwicePostsOnce)
{
    Cria(seq, {{11, u"7"_s, u""_s, u"5"_s}});
    TdmInventario b(nullptr, &outra);
    ASSERT_TRUE(b.AbreCabecalho(u"001"_s, Seq(seq)));
    b.quInventario->Edit();
    b.AbreItens(u"001"_s, Seq(seq), 0, 0, false);
    Carrega(seq);

    // this station applies inside a transaction it holds open; the other waits at the header
    suite->Geral().StartTransaction();
    ASSERT_TRUE(frm->AplicaInventario(1, false));
    testdb::OutraSessao segunda(suite->Name(), [&](Connection &c) -> QString {
        TdmInventario d(nullptr, &c);
        d.AbreCabecalho(u"001"_s, Seq(seq));
        d.quInventario->Edit();
        d.AbreItens(u"001"_s, Seq(seq), 0, 0, false);
        try {
            d.Aplica(false, true, u"001"_s, u"     2"_s);
            return u"aplicou"_s;
        } catch (const Exception &e) {
            return e.Message();
        }
    });
    EXPECT_TRUE(segunda.EsperaUmBloqueio(outra));
    suite->Geral().Commit();
    EXPECT_EQ(segunda.Resultado(), TdmInventario::kNaoAberto);
    EXPECT_EQ(Lancamentos(seq), QStringList{u"11|-2|20|4|0|001/%1|001|     3|A|N"_s.arg(seq)});
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_lan WHERE docume = '001/%1'"_s.arg(seq)), QStringList{u"1"_s});

    // a stale screen: cancelling and saving does not reopen it
    b.quInventario->Edit();
    b.quInventario->FieldByName(u"FLGEST"_s).SetValue(u"C"_s);
    b.quInventario->Post();
    EXPECT_THROW(b.Grava(), EInventarioRecusado);
    EXPECT_EQ(Le(u"SELECT flgest FROM tt_inv WHERE sequen = '%1'"_s.arg(Seq(seq))), QStringList{u"E"_s});
}

TEST_F(InventarioTest, TheMenuChoiceStaysForTheNextInventoryAndSalvaEImprimeCallsItsSheet)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}});
    Carrega(seq);
    frm->AcaoMenu(3)->trigger();   // "Salva e Imprime Contagem"
    EXPECT_EQ(acoes.chamadas, QStringList{u"Folha 1 001%1 \\INVCONTA"_s.arg(Seq(seq))});
    EXPECT_EQ(TfrmInventario::EscolhaImpressao(), 1);
    // the next inventory, in a new screen of the same session: OK prints the counting sheet again
    frm.reset();
    frm = std::make_unique<TfrmInventario>(nullptr, dm.get());
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->SetAcoes(&acoes);
    EXPECT_TRUE(frm->AcaoMenu(3)->isChecked());
    Carrega(seq);
    acoes.chamadas.clear();
    Ok();
    EXPECT_EQ(acoes.chamadas, QStringList{u"Folha 1 001%1 \\INVCONTA"_s.arg(Seq(seq))});
    // the pieces that live elsewhere are called through their interface
    Carrega(seq);
    W<QPushButton>("btImporta")->click();
    W<QPushButton>("btExporta")->click();
    respostas.Queue(mb::IDYES);
    frm->btDesfazClick();
    W<QPushButton>("btNovo")->click();
    W<QPushButton>("btBusca")->click();
    EXPECT_EQ(acoes.chamadas.mid(1), (QStringList{u"Importa 001"_s + Seq(seq), u"Exporta 001"_s + Seq(seq),
                                                  u"Novo"_s, u"Busca"_s}));
}

// Work the server refuses at its very end (a save at its COMMIT, an application at the
// header's closing) leaves every change on the screen: the next try writes each change once,
// with no false refusal naming another station.
TEST_F(InventarioTest, WorkRefusedAtItsLastWriteKeepsEveryChangeAndTheRetryWritesEachOnce)
{
    const struct {
        const char *caso;
        QString onde;
        bool conta, aplica;
        QStringList itens, lancamentos;
    } casos[] = {
        {"a save refused at its COMMIT: an item added, another removed", u"commit"_s, false, false,
         {u"1|11|"_s, u"3|13|"_s, u"4|%1|"_s}, {}},
        {"the same with a typed count", u"commit"_s, true, false, {u"1|11|6"_s, u"3|13|"_s, u"4|%1|"_s}, {}},
        {"an application refused at the header's closing", u"encerra"_s, true, true,
         {u"1|11|6"_s, u"3|13|"_s, u"4|%1|"_s}, {u"11|-1"_s}},
    };
    int n = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString numero = QString::number(++n);
        Cria(numero, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u""_s}, {13, u"5"_s, u""_s, u""_s}});
        const QString novo = TamanhoNovo();
        Carrega(numero);
        ASSERT_TRUE(frm->EmEdicao());
        if (c.conta)
            Conta(1, u"6"_s);
        ASSERT_TRUE(VaiParaItem(2));
        W<QToolButton>("btExcluiItem")->click();
        frm->btIncluiItemClick();
        DigitaCelula(u"REFPRO"_s, novo);
        const auto trabalha = [&] {
            respostas.Clear();
            if (c.aplica) {
                respostas.Queue(mb::IDYES);
                respostas.Queue(mb::IDNO);   // uncounted items left out
                frm->AcaoMenu(0)->trigger();
            } else {
                Ok();
            }
        };
        const QStringList antes = Itens(numero);
        Falha(c.onde);
        trabalha();
        Falha(QString());
        ASSERT_FALSE(respostas.Texts().isEmpty());
        EXPECT_TRUE(respostas.Texts().last().contains(u"falha forçada"_s)) << respostas.Texts().last().toStdString();
        EXPECT_TRUE(frm->EmEdicao());
        EXPECT_EQ(Itens(numero), antes);
        EXPECT_EQ(Itens().RecordCount(), 3);

        trabalha();
        EXPECT_EQ(respostas.Texts(), c.aplica ? (QStringList{u"Deseja aplicar este Inventário?"_s,
                                                             u"Considerar os produtos não contados como zero?"_s,
                                                             u"Operação realizada com sucesso."_s})
                                              : QStringList());
        EXPECT_FALSE(frm->EmEdicao());
        QStringList itens;
        for (const QString &i : c.itens)
            itens << (i.contains(u"%1"_s) ? i.arg(novo.mid(11)) : i);
        EXPECT_EQ(Itens(numero), itens);
        EXPECT_EQ(Le(u"SELECT codtam || '|' || qtdmov::float8 FROM tt_lan WHERE docume = '001/%1' ORDER BY codtam"_s
                         .arg(numero)),
                  c.lancamentos);
        EXPECT_EQ(Le(u"SELECT flgest FROM tt_inv WHERE sequen = '%1'"_s.arg(Seq(numero))),
                  QStringList{c.aplica ? u"E"_s : u"A"_s});
    }
}

// An import the server refuses at its COMMIT leaves the screen's own pending changes (the title,
// a typed count, an added item) to the next save, which writes each of them once.
TEST_F(InventarioTest, AFailedImportKeepsTheScreensPendingChangesForTheNextSave)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u""_s}});
    const QString novo = TamanhoNovo();
    frm->SetAcoes(nullptr);   // "Importa" imports
    Carrega(seq);
    auto *titulo = W<QLineEdit>("edTitulo");
    titulo->setFocus();
    titulo->selectAll();
    QTest::keyClicks(titulo, u"JEANS RECONTADOS"_s);
    Conta(2, u"3"_s);
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, novo);
    ImportaraDe(u"COLETOR CSV"_s, Arquivo(u"leituras.txt"_s, "REFERENCIA;QUANTIDADE\r\nCAL200-AZ-P;9\r\n"));
    Falha(u"commit"_s);
    respostas.Clear();
    W<QPushButton>("btImporta")->click();
    Falha(QString());
    ASSERT_EQ(respostas.Texts().size(), 2);   // the question, the refusal
    EXPECT_TRUE(respostas.Texts().at(1).contains(u"falha forçada"_s)) << respostas.Texts().at(1).toStdString();
    EXPECT_EQ(Itens(seq), (QStringList{u"1|11|"_s, u"2|12|"_s}));
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(titulo->text(), u"JEANS RECONTADOS"_s);
    EXPECT_EQ(Itens().RecordCount(), 3);

    respostas.Clear();
    Ok();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(Itens(seq), (QStringList{u"1|11|"_s, u"2|12|3"_s, u"3|%1|"_s.arg(novo.mid(11))}));
    EXPECT_EQ(Le(u"SELECT titinv FROM tt_inv WHERE sequen = '%1'"_s.arg(Seq(seq))), QStringList{u"JEANS RECONTADOS"_s});
}

// An applied inventory takes no import: "Importa" is disabled, and the import, reached anyway,
// writes no count: the items are written only while the inventory is open in the database.
TEST_F(InventarioTest, AnImportNeverRewritesTheCountsOfAnAppliedInventory)
{
    Cria(seq, {{11, u"7"_s, u""_s, u"4"_s}, {12, u"4"_s, u""_s, u"5"_s}}, u"E"_s);
    frm->SetAcoes(nullptr);
    Carrega(seq);
    ASSERT_TRUE(frm->EmEdicao());
    EXPECT_EQ(W<QLineEdit>("edSituacao")->text(), u"Encerrado"_s);
    EXPECT_FALSE(W<QPushButton>("btImporta")->isEnabled());
    ImportaraDe(u"COLETOR CSV"_s, Arquivo(u"leituras.txt"_s, "REFERENCIA;QUANTIDADE\r\nCAL200-AZ-P;99\r\n"));
    respostas.Clear();
    ImportaColetor(*frm);
    ASSERT_FALSE(respostas.Texts().isEmpty());
    EXPECT_EQ(respostas.Texts().last(), TdmInventario::kNaoAberto);
    EXPECT_EQ(Itens(seq), (QStringList{u"1|11|4"_s, u"2|12|5"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tw_iin"_s), QStringList{u"0"_s});
}

// A collector's file whose last line lacks the line end the other lines have is still being
// written ("0012" of "001200" would be read as 0.12): refused, also for a layout without a
// footer; the file once complete is imported.
TEST_F(InventarioTest, ACollectorFileCutInItsLastLineIsRefusedAsStillBeingWritten)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u""_s}});
    frm->SetAcoes(nullptr);
    Carrega(seq);
    const QString arquivo = Arquivo(u"coletor.txt"_s, "CAL200-AZ-P  000500\r\nCAL200-AZ-M  0012");
    ImportaraDe(u"COLETOR PADR"_s, arquivo);
    respostas.Clear();
    W<QPushButton>("btImporta")->click();
    ASSERT_EQ(respostas.Texts().size(), 2);
    EXPECT_TRUE(respostas.Texts().at(1).contains(u"ainda está sendo gravado"_s)) << respostas.Texts().at(1).toStdString();
    EXPECT_EQ(Itens(seq), (QStringList{u"1|11|"_s, u"2|12|"_s}));

    Arquivo(u"coletor.txt"_s, "CAL200-AZ-P  000500\r\nCAL200-AZ-M  001200\r\n");
    respostas.Clear();
    W<QPushButton>("btImporta")->click();
    EXPECT_EQ(respostas.Texts().size(), 1);   // the question only
    EXPECT_EQ(Itens(seq), (QStringList{u"1|11|5"_s, u"2|12|12"_s}));
}

// Closing the screen while either dataset holds cached changes (a count typed and left) asks
// whether to save them, as "Desfaz" asks: Cancel stays, No closes unsaved, Yes saves and closes.
TEST_F(InventarioTest, ClosingTheScreenWithTypedCountsAsksWhetherToSaveThem)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u""_s}});
    const struct {
        const char *caso;
        int resposta;
        bool aberta;
        QString gravado;
    } casos[] = {
        {"Cancel", mb::IDCANCEL, true, u""_s},
        {"No", mb::IDNO, false, u""_s},
        {"Yes", mb::IDYES, false, u"6"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        NovaTela();
        Carrega(seq);
        Conta(1, u"6"_s);
        ASSERT_FALSE(Itens().Editing());
        respostas.Clear();
        respostas.Queue(c.resposta);
        frm->close();
        EXPECT_EQ(respostas.Texts(),
                  QStringList{u"Foram alterados dados do Inventário. Deseja gravar as alterações antes de sair da tela?"_s});
        EXPECT_EQ(frm->isVisible(), c.aberta);
        EXPECT_EQ(Itens(seq).value(0), u"1|11|"_s + c.gravado);
    }
}

// A grade item added on the screen while another station generates an inventory holding it:
// the save checks the items it inserts again under the branch's generation lock and refuses
// naming them (the edits kept); a generation that comes while the save holds the lock waits
// for it and then sees the item.
TEST_F(InventarioTest, AnItemAddedOnTheScreenAndGeneratedElsewhereIsNeverOpenInTwoInventories)
{
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, depart, class1, unidad, numite) VALUES"
                " ('001', '  961', 'CALÇA CONTADA', 2, '0', 1, 1, 'UN', 0), ('001', '  962', 'CALÇA RECONTADA', 2, '0', 1, 1, 'UN', 0);"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep) VALUES"
                " ('001', '  961', 100, 100, 'INV961', 10), ('001', '  962', 100, 100, 'INV962', 10);"
                "INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES"
                " ('001', '001', '  961', 100, 100, 0, 3, 0), ('001', '001', '  962', 100, 100, 0, 2, 0)"
                " ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest"_s);
    DefineTipoBanco(1);
    const auto volta = qScopeGuard([] { DefineTipoBanco(0); });
    const auto geracao = [](const QString &codmat) {
        SelecaoInventario s;
        s.titulo = u"CALCAS"_s;
        s.filmat = u"001"_s;
        s.codmat = codmat;
        s.codmul = 0;
        return s;
    };
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}});

    // generated and committed elsewhere after the item was added here
    Carrega(seq);
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, u"INV961"_s);
    ASSERT_EQ(Itens().RecordCount(), 2);
    TdmAcaoProd outraGeracao(nullptr, &outra);
    QString gerado;
    ASSERT_EQ(outraGeracao.GeraInventario(geracao(u"  961"_s), u"001"_s, u"001"_s, u"     2"_s, gerado),
              TdmAcaoProd::Resultado::Gerado);
    respostas.Clear();
    Ok();
    EXPECT_EQ(respostas.Texts(),
              QStringList{TdmInventario::kItensEmOutroInventario.arg(u"Item nº 2 (INV961): inventário [001"_s + gerado + u"]"_s)});
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_TRUE(Itens().UpdatesPending());
    EXPECT_EQ(Itens(seq), QStringList{u"1|11|"_s});
    // the item removed, the save goes through
    ASSERT_TRUE(VaiParaItem(2));
    W<QToolButton>("btExcluiItem")->click();
    Ok();
    EXPECT_FALSE(frm->EmEdicao());

    // this station's save holds the branch's lock (inside a transaction kept open here): the
    // generation waits for it, then finds the item in this inventory
    Carrega(seq);
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, u"INV962"_s);
    suite->Geral().StartTransaction();
    Ok();
    EXPECT_FALSE(frm->EmEdicao());
    testdb::OutraSessao estacao(suite->Name(), [&geracao](Connection &c) {
        TdmAcaoProd propria(nullptr, &c);
        QString sequen;
        const auto r = propria.GeraInventario(geracao(u"  962"_s), u"001"_s, u"001"_s, u"     2"_s, sequen);
        return r == TdmAcaoProd::Resultado::Conflito ? u"conflito"_s
               : r == TdmAcaoProd::Resultado::Gerado ? u"gerado "_s + sequen
                                                      : u"outro"_s;
    });
    EXPECT_TRUE(estacao.EsperaUmBloqueio(outra));
    suite->Geral().Commit();
    EXPECT_EQ(estacao.Resultado(), u"conflito"_s);
    EXPECT_EQ(Itens(seq), (QStringList{u"1|11|"_s, u"2|100|"_s}));
}

// The unit shown is the grade item's, else the product's: a product registered on the product
// screen keeps its units on its grade items (its own stays "0", which names no unit), and its
// items are listed with them on loading, after an import and when added; a product of the old
// rows, unit on the product only, as before.
TEST_F(InventarioTest, AnItemShowsWithItsGradeItemsUnitElseItsProducts)
{
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, depart, class1, unidad, numite) VALUES"
                " ('001', '  963', 'CALÇA CADASTRADA NA TELA', 2, '0', 1, 1, '0', 0),"
                " ('001', '  964', 'CALÇA ANTIGA', 2, '0', 1, 1, 'KT', 0),"
                " ('001', '  965', 'BERMUDA CADASTRADA NA TELA', 2, '0', 1, 1, '0', 0);"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep, unidad, unifor) VALUES"
                " ('001', '  963', 100, 100, 'INV963', 10, 'UN', 'UN'), ('001', '  964', 100, 100, 'INV964', 10, NULL, NULL),"
                " ('001', '  965', 100, 100, 'INV965', 10, 'UN', 'UN')"_s);
    Item novo{100, u"4"_s, u""_s, u""_s};
    novo.codmat = u"  963"_s;
    novo.cor = 100;
    Item antigo = novo;
    antigo.codmat = u"  964"_s;
    Cria(seq, {novo, antigo});
    const auto unidades = [](Query &q) {
        QStringList u;
        for (q.First(); !q.Eof(); q.Next())
            u << q.FieldByName(u"REFPRO"_s).AsString().trimmed() + u'|' + q.FieldByName(u"UNIMED"_s).AsString();
        u.sort();
        return u;
    };
    const QStringList esperadas{u"INV963|UNIDADE"_s, u"INV964|KIT"_s};
    Carrega(seq);
    ASSERT_TRUE(frm->EmEdicao()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(unidades(Itens()), esperadas);
    // as an import reads them again
    Query importacao(&suite->Geral());
    importacao.SQL().SetText(SqlItensImportacao(0));
    importacao.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
    importacao.ParamByName(u"SEQUEN"_s).SetAsString(Seq(seq));
    importacao.Open();
    EXPECT_EQ(unidades(importacao), esperadas);
    respostas.Queue(mb::IDYES);
    EXPECT_TRUE(frm->btDesfazClick());
    // added on the screen to an inventory of the old product
    const QString outro = QString::number(seq.toInt() + 400);
    Cria(outro, {antigo});
    Carrega(outro);
    ASSERT_TRUE(frm->EmEdicao()) << respostas.Texts().join(u'|').toStdString();
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, u"INV965"_s);
    EXPECT_EQ(unidades(Itens()), (QStringList{u"INV964|KIT"_s, u"INV965|UNIDADE"_s})) << respostas.Texts().join(u'|').toStdString();
    respostas.Queue(mb::IDYES);
    EXPECT_TRUE(frm->btDesfazClick());
}

// Every statement of the inventory finds its rows by the keys' indexes: with sequential scans
// priced out, loading, adding an item, saving, importing and applying read TT_INV and TT_IIN
// only through indexes (a key bound as text against the char columns could use none).
TEST_F(InventarioTest, TheInventorysStatementsFindItsRowsThroughTheKeyIndexes)
{
    Cria(seq, {{11, u"7"_s, u""_s, u""_s}, {12, u"4"_s, u""_s, u""_s}});
    const QString novo = TamanhoNovo();
    Connection estacao(u"EstacaoChaves"_s);
    estacao.Open(testdb::params(suite->Name()));
    estacao.ExecuteDirect(u"SET enable_seqscan = off"_s);
    // the screen and the test's data module on that station, gone before it
    frm.reset();
    dm = std::make_unique<TdmInventario>(nullptr, &estacao);
    NovaTela();
    const auto fecha = qScopeGuard([this] {
        frm.reset();
        dm.reset();
    });
    frm->SetAcoes(nullptr);
    estacao.StartTransaction();
    Carrega(seq);
    frm->btIncluiItemClick();
    DigitaCelula(u"REFPRO"_s, novo);
    Conta(1, u"6"_s);
    Ok();
    Carrega(seq);
    ImportaraDe(u"COLETOR CSV"_s, Arquivo(u"leituras.txt"_s, "REFERENCIA;QUANTIDADE\r\nCAL200-AZ-M;3\r\n"));
    W<QPushButton>("btImporta")->click();
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    respostas.Queue(mb::IDNO);
    frm->AcaoMenu(0)->trigger();
    EXPECT_EQ(respostas.Texts().value(2), u"Operação realizada com sucesso."_s);
    Query varreduras(&estacao);
    varreduras.SQL().SetText(u"SELECT relname || '|' || seq_scan FROM pg_stat_xact_user_tables"
                             " WHERE relname IN ('tt_inv', 'tt_iin') ORDER BY relname"_s);
    varreduras.Open();
    QStringList vistas;
    for (; !varreduras.Eof(); varreduras.Next())
        vistas << varreduras.Fields(0).AsString();
    EXPECT_EQ(vistas, (QStringList{u"tt_iin|0"_s, u"tt_inv|0"_s}));
    estacao.Rollback();
}

// The items of an inventory are read by key, item after item, or, for a large inventory of whole
// products, over the range of keys it covers (CargaPorFaixa chooses): both give the same rows,
// columns and values in the same order, for every order of the list, with and without the
// deactivated products, for an inventory of one sub-stock and of every one. The items: in transit
// to the branch (in each sub-stock; cancelled; bound for another branch), without a balance row,
// located by the balance row or by the grade item, of two FILMAT, of a deactivated product, with
// a product's class, department and brand, a unit on the grade item or on the product, product
// names shared by several products (ties broken by the item number).
TEST_F(InventarioTest, ReadingTheItemsByKeyOrOverTheirRangeGivesTheSameRows)
{
    suite->Exec(uR"(
        INSERT INTO td_cl1 (codtab, class1) VALUES (901, 'LINHA PRAIA') ON CONFLICT DO NOTHING;
        INSERT INTO td_dep (codtab, desdep) VALUES (901, 'VERAO') ON CONFLICT DO NOTHING;
        -- forty products 7001-7040 of FILMAT 001 and two of 002, four grade items each; 7007 deactivated
        INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, depart, class1, filmar, codmar, itemar, unidad, signat)
        SELECT f.filmat, lpad(p::text, 5), 'PRODUTO ' || p % 7, 1, '0', CASE WHEN p % 3 = 0 THEN 901 END,
               CASE WHEN p % 4 = 0 THEN 901 END, CASE WHEN p % 5 = 0 THEN '001' END,
               CASE WHEN p % 5 = 0 THEN '   101' END, CASE WHEN p % 5 = 0 THEN 1 END, 'UN',
               CASE WHEN p = 7007 THEN -1 ELSE 2 END
          FROM (VALUES ('001'), ('002')) f(filmat) CROSS JOIN generate_series(7001, 7040) p
         WHERE f.filmat = '001' OR p <= 7002;
        INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, cusrep, unidad)
        SELECT pro.filmat, pro.codmat, c.cor, t.tam, 'FX' || pro.filmat || '-' || btrim(pro.codmat) || '-' || c.cor || '-' || t.tam,
               CASE WHEN c.cor = 1 THEN 'GONDOLA ' || btrim(pro.codmat) END, 10, CASE WHEN t.tam = 12 THEN 'KT' END
          FROM tt_pro pro CROSS JOIN (VALUES (1), (2)) c(cor) CROSS JOIN (VALUES (11), (12)) t(tam)
         WHERE pro.codmat BETWEEN ' 7001' AND ' 7040';
        -- locations of the balance rows of the main stock and of sub-stock 1; 7009 has no balance row
        UPDATE tt_sal SET local1 = 'CORREDOR ' || btrim(codmat), local3 = 'NIVEL ' || codtam
         WHERE codfil = '001' AND codmat BETWEEN ' 7001' AND ' 7040' AND codmul = 0 AND btrim(codmat)::int % 2 = 0;
        UPDATE tt_sal SET local2 = 'VITRINE ' || codcor
         WHERE codfil = '001' AND codmat BETWEEN ' 7001' AND ' 7040' AND codmul = 1;
        DELETE FROM tt_sal WHERE filmat = '001' AND codmat = ' 7009';
        -- in transit: to branch 001 in the main stock and in sub-stock 1, cancelled, to branch 002
        INSERT INTO tt_com (codfil, sequen, filfor, codfor, datope, datcmp) VALUES
          ('001', '     FAIXA', '001', '     1', localtimestamp(0), localtimestamp(0)),
          ('002', '     FAIXA', '001', '     1', localtimestamp(0), localtimestamp(0));
        INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, sitmov) VALUES
          ('001', '     FAIXA', 1, '001', ' 7003', 1, 11, 0, 2, 'T'),
          ('001', '     FAIXA', 2, '001', ' 7003', 1, 11, 1, 3, 'T'),
          ('001', '     FAIXA', 3, '001', ' 7003', 1, 11, 0, 5, 'T'),
          ('001', '     FAIXA', 4, '001', ' 7003', 2, 12, 0, 4, 'C'),
          ('001', '     FAIXA', 5, '001', ' 7009', 2, 11, 1, 6, 'T'),
          ('001', '     FAIXA', 6, '002', ' 7002', 1, 12, 0, 8, 'T'),
          ('002', '     FAIXA', 1, '001', ' 7004', 1, 11, 0, 7, 'T');
        -- three hundred products 8001-8300 with one grade item each
        INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, unidad)
        SELECT '001', lpad(p::text, 5), 'AVULSO ' || p, 2, '0', 'UN' FROM generate_series(8001, 8300) p;
        INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep)
        SELECT '001', lpad(p::text, 5), 100, 100, 'AV' || p, 1 FROM generate_series(8001, 8300) p;
        -- every grade item of 7001-7040 of both FILMAT, numbered against their key order; those of
        -- FILMAT 001 alone; eight of them; every third product of 8001-8300
        INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, datcri, flgest, codmul)
        SELECT '001', s, s, '001', '     2', localtimestamp(0), 'A', 0
          FROM unnest(ARRAY['     FAIXA', '     DENSO', '     POUCO', '     ESPAR']) s;
        INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
        SELECT '001', '     FAIXA', row_number() OVER (ORDER BY codtam DESC, codmat DESC, filmat, codcor), filmat, codmat,
               codcor, codtam, 5, 0, CASE WHEN codcor = 1 THEN 4 END
          FROM tt_gra WHERE codmat BETWEEN ' 7001' AND ' 7040';
        INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)
        SELECT '001', '     DENSO', row_number() OVER (ORDER BY codmat DESC, codcor, codtam), filmat, codmat, codcor,
               codtam, 1, 0
          FROM tt_gra WHERE filmat = '001' AND codmat BETWEEN ' 7001' AND ' 7040';
        INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)
        SELECT '001', '     POUCO', row_number() OVER (ORDER BY codmat, codcor, codtam), filmat, codmat, codcor, codtam, 1, 0
          FROM tt_gra WHERE filmat = '001' AND codmat IN (' 7003', ' 7009');
        INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)
        SELECT '001', '     ESPAR', row_number() OVER (ORDER BY codmat), filmat, codmat, codcor, codtam, 1, 0
          FROM tt_gra WHERE filmat = '001' AND codmat BETWEEN ' 8001' AND ' 8300' AND btrim(codmat)::int % 3 = 0;
    )"_s);
    const auto limpa = qScopeGuard([] {
        suite->Exec(u"DELETE FROM tt_iin WHERE codfil = '001' AND sequen IN ('     FAIXA', '     DENSO', '     POUCO', '     ESPAR');"
                    "DELETE FROM tt_inv WHERE codfil = '001' AND sequen IN ('     FAIXA', '     DENSO', '     POUCO', '     ESPAR');"
                    "DELETE FROM tt_ico WHERE sequen = '     FAIXA'; DELETE FROM tt_com WHERE sequen = '     FAIXA';"
                    "DELETE FROM tt_gra WHERE codmat BETWEEN ' 7001' AND ' 8300';"
                    "DELETE FROM tt_pro WHERE codmat BETWEEN ' 7001' AND ' 8300'"_s);
    });
    struct Escolha {
        const char *numero;
        bool porFaixa;
    } escolhas[] = {
        {"     DENSO", true},    // 160 items, 40 products in their range
        {"     FAIXA", false},   // across two FILMAT every product of both counts (over 300)
        {"     POUCO", false},   // a few items
        {"     ESPAR", false},   // 100 items over a range of 298 products
    };
    for (const Escolha &e : escolhas)
        EXPECT_EQ(dm->CargaPorFaixa(u"001"_s, QString::fromLatin1(e.numero)), e.porFaixa) << e.numero;

    const auto linhas = [](Query &q) {
        QStringList colunas, l;
        for (int i = 0; i < q.FieldCount(); ++i)
            colunas << q.Fields(i).FieldName().toUpper();
        l << colunas.join(u'|');
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << (q.Fields(i).IsNull() ? u"<nulo>"_s : q.Fields(i).AsString());
            l << v.join(u'|');
        }
        return l;
    };
    const auto le = [&](const QString &sql, const QString &numero = u"     FAIXA"_s) {
        Query q(&suite->Geral());
        q.SQL().SetText(sql);
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(numero);
        q.Open();
        return linhas(q);
    };
    const auto ajustes = [] {
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT string_agg(name || '=' || setting, ',' ORDER BY name) FROM pg_settings"
                        " WHERE name IN ('jit', 'plan_cache_mode', 'enable_nestloop', 'enable_hashjoin',"
                        " 'enable_mergejoin', 'join_collapse_limit')"_s);
        q.Open();
        return q.Fields(0).AsString();
    };
    // what an item shows, by reference: location, quantity in transit, unit
    const auto item = [](const QStringList &l, const QString &refpro) {
        const QStringList colunas = l.first().split(u'|');
        for (const QString &linha : l.mid(1)) {
            const QStringList v = linha.split(u'|');
            if (v.at(colunas.indexOf(u"REFPRO"_s)) == refpro)
                return QStringList{v.at(colunas.indexOf(u"LOCALI"_s)).trimmed(),
                                   QString::number(v.at(colunas.indexOf(u"EM_TRANSITO"_s)).toDouble()),
                                   v.at(colunas.indexOf(u"UNIMED"_s))};
        }
        return QStringList{};
    };
    struct Caso {
        const char *codmul;
        // in transit: FX001-7003-1-11, FX001-7009-2-11, FX002-7002-1-12; located: FX001-7004-1-11,
        // FX001-7009-1-11
        QString transito3, transito9, transito2, local4, local9;
    } casos[] = {
        {"0", u"7"_s, u"0"_s, u"8"_s, u"CORREDOR 7004 / NIVEL 11"_s, u"GONDOLA 7009"_s},      // the main stock
        {"1", u"3"_s, u"6"_s, u"0"_s, u"VITRINE 1"_s, u"GONDOLA 7009"_s},                      // sub-stock 1
        {"NULL", u"10"_s, u"6"_s, u"8"_s, u"CORREDOR 7004 / NIVEL 11"_s, u"GONDOLA 7009"_s},   // every sub-stock
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codmul);
        suite->Exec(u"UPDATE tt_inv SET codmul = %1 WHERE codfil = '001' AND sequen IN ('     FAIXA', '     DENSO')"_s
                        .arg(QString::fromLatin1(c.codmul)));
        const QStringList porChave = le(TdmInventario::SqlItens(0, false, false));
        ASSERT_EQ(porChave.size(), 1 + 168);
        EXPECT_EQ(item(porChave, u"FX001-7003-1-11"_s).value(1), c.transito3);
        EXPECT_EQ(item(porChave, u"FX001-7009-2-11"_s).value(1), c.transito9);
        EXPECT_EQ(item(porChave, u"FX002-7002-1-12"_s).value(1), c.transito2);
        EXPECT_EQ(item(porChave, u"FX002-7002-1-12"_s).value(2), u"KIT"_s);
        EXPECT_EQ(item(porChave, u"FX001-7004-1-11"_s).value(0), c.local4);
        EXPECT_EQ(item(porChave, u"FX001-7009-1-11"_s).value(0), c.local9);   // no balance row
        EXPECT_EQ(le(TdmInventario::SqlItens(0, true, false)).size(), 1 + 164);   // 7007 left out
        // every order of the list once; the first for each sub-stock
        const int ordens = &c == casos ? int(TdmInventario::kOrdens.size()) : 1;
        for (int ordem = 0; ordem < ordens; ++ordem)
            for (const bool ativos : {false, true}) {
                SCOPED_TRACE(ordem * 2 + ativos);
                EXPECT_EQ(le(TdmInventario::SqlItens(ordem, ativos, true)), le(TdmInventario::SqlItens(ordem, ativos, false)));
            }
        // the screen's load of the inventory of one FILMAT takes the range, under its settings,
        // with the same rows, and leaves the session's settings as it found them
        const QString antes = ajustes();
        dm->AbreItens(u"001"_s, u"     DENSO"_s, 0, 3, false);
        EXPECT_EQ(linhas(Itens()), le(TdmInventario::SqlItens(3, false, false), u"     DENSO"_s));
        EXPECT_EQ(ajustes(), antes);
    }
}

// A count is a plain decimal number: "1e3" is refused by the field's reader like any other text
// that is not one, naming the column as the grid titles it, and a count beyond the column's
// range is refused the same way.
TEST_F(InventarioTest, ACountWithAnExponentIsRefusedAndTheRangeMessageNamesTheColumnAsTitled)
{
    Cria(seq, {{11, u"7"_s, u"5"_s, u""_s}});
    Carrega(seq);
    respostas.Clear();
    Conta(1, u"1e3"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"\"1e3\" não é um número válido para \"Última Contagem\". Informe o número "
                                             u"com a vírgula antes dos decimais, como 1234,56."_s});
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_TRUE(Itens().FieldByName(u"CONULT"_s).IsNull());
    EXPECT_EQ(Diferenca(1), u"-2.00"_s);
    respostas.Clear();
    Conta(1, u"99999999999"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().at(0).contains(u"\"Última Contagem\""_s)) << respostas.Texts().at(0).toStdString();
    EXPECT_FALSE(respostas.Texts().at(0).contains(u"conult"_s, Qt::CaseInsensitive));
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_TRUE(Itens().FieldByName(u"CONULT"_s).IsNull());
}

// The open-inventory check on a store of its own: the demo's open inventory of T-shirts, its
// applied caps and cancelled socks, and inventories the cases add.
class InventarioAbertoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        base = new DatabaseSuite(u"inventario_aberto"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            base->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // an open inventory of Campinas with a pair of jeans; a new one of 001 with two T-shirts
        // and a pair of jeans
        base->Exec(u"INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, flgest) VALUES"
                   " ('002', '        77', 'CAMPINAS', '001', '     2', 'A'),"
                   " ('001', '        88', 'NOVO', '001', '     2', 'A');"
                   "INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest) VALUES"
                   " ('002', '        77', 1, '001', '    2', 3, 11, 1),"
                   " ('001', '        88', 1, '001', '    1', 1, 11, 1),"
                   " ('001', '        88', 2, '001', '    1', 1, 12, 1),"
                   " ('001', '        88', 3, '001', '    2', 3, 11, 1)"_s);
    }
    static void TearDownTestSuite()
    {
        delete base;
        base = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        DefineTipoBanco(1);   // the session is on PostgreSQL
    }
    void TearDown() override { SetModalRunner(nullptr); }
    static QString Chave(const QString &codmat, int cor, int tam)
    {
        return u"SELECT '001' AS FILMAT,'%1' AS CODMAT,%2 AS CODCOR,%3 AS CODTAM FROM DUAL"_s.arg(codmat).arg(cor).arg(tam);
    }
    static inline DatabaseSuite *base = nullptr;
    ScriptedAnswerer respostas;
};

TEST_F(InventarioAbertoTest, OnlyOpenInventoriesOfTheWorkBranchConflictAndTheMessageNamesTheFirst)
{
    struct Caso {
        QString filial, condicao, mensagem;
    };
    const QList<Caso> casos = {
        // the demo's open inventory 1, its number with the blanks of the padding
        {u"001"_s, Chave(u"    1"_s, 1, 13), u"Este produto está no inventário [001         1] que esta em aberto!"_s},
        // the first of two open inventories
        {u"001"_s, Chave(u"    1"_s, 1, 11), u"Este produto está no inventário [001         1] que esta em aberto!"_s},
        {u"001"_s, Chave(u"    3"_s, 100, 100), {}},   // only in the applied inventory
        {u"001"_s, Chave(u"    5"_s, 100, 31), {}},    // only in the cancelled one
        {u"001"_s, Chave(u"    2"_s, 3, 12), {}},      // in none
        {u"002"_s, Chave(u"    2"_s, 3, 11), u"Este produto está no inventário [002        77] que esta em aberto!"_s},
        {u"002"_s, Chave(u"    1"_s, 1, 13), {}},      // open in another branch only
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString(c.filial + c.condicao).toStdString());
        FilialTrabalho = c.filial;
        respostas.Clear();
        EXPECT_EQ(VerificaInventarioAberto(c.condicao, false), c.mensagem.isEmpty());
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(respostas.Shown()[0].caption, u"Atenção"_s);
        }
    }
}

TEST_F(InventarioAbertoTest, TheConditionFormListsTheOtherOpenInventoriesOfTheItems)
{
    QStringList linhas;
    SetModalRunner([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), u"Inventários Abertos"_s);
        Query *q = d.findChild<DBGrid *>(u"gdInventarios"_s)->DataSet();
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(u"INVENTARIO"_s).AsString() + u'|' + q->FieldByName(u"REFERENCIA"_s).AsString();
        SalvaTela(&d, u"inventarios_abertos"_s);
        return int(QDialog::Accepted);
    });
    const QString condicao = u"IIN.CODFIL = '001' AND IIN.SEQUEN = '        88'"_s;
    EXPECT_FALSE(VerificaInventarioAberto(condicao, true));
    linhas.sort();
    // the jeans are open only in Campinas; the new inventory itself does not count
    EXPECT_EQ(linhas, (QStringList{u"001         1|CAM100-PT-M"_s, u"001         1|CAM100-PT-P"_s}));
    linhas.clear();
    EXPECT_FALSE(VerificaInventarioAberto(condicao, true, 1));
    EXPECT_EQ(linhas.size(), 1);
    // Campinas' jeans against the open inventories of the work branch: the new one holds them
    linhas.clear();
    EXPECT_FALSE(VerificaInventarioAberto(u"IIN.CODFIL = '002' AND IIN.SEQUEN = '        77'"_s, true));
    EXPECT_EQ(linhas, QStringList{u"001        88|CAL200-AZ-P"_s});
    EXPECT_TRUE(VerificaInventarioAberto(u"IIN.CODFIL = '001' AND IIN.SEQUEN = '         2'"_s, true));
}

// Posting manual stock entries and transfers on the real server: the row checks in order with
// their texts and focused columns, the user's day window and the entry time, the stock
// sufficiency lines and the override by permission 412 or an authorisation, the mirrored
// transfer rows, one transaction (a failure at the last row writes nothing), the print-out
// hand-over, and two stations posting on one balance at once.
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/lancamentoestoque.h"
#include "stock/meias.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"

#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <tuple>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Null outside the suite's run: SetUpTestSuite creates it and TearDownTestSuite deletes it. The
// derived LancamentoConcorrenteTest inherits both static functions, so googletest runs them again
// for that suite and it loads the demo scripts anew.
DatabaseSuite *suite = nullptr;

// A working row as the entry screen leaves it: a valid exit of the main stock by default.
struct Linha {
    // The tests fill this struct by position, so the order of the fields matters: {"901", "*", 1,
    // 0, 2, 2} is product, sign, quantity, origin, destination and reason. The code is given bare
    // and padded to five places when the row is built.
    QString codmat;
    // "-" is an exit, "+" an entry and "*" a transfer from codmul to codmulpara.
    QString sinal = u"-"_s;
    // Given without a sign: 3 with "-" is expected in the table as -3.
    double qtd = 1;
    int codmul = 0;
    // A QVariant and not an int, because 0 is a real destination (the main stock) and "no
    // destination" must stay null.
    QVariant codmulpara = {};
    int tiplan = 5;
    // "T" has the balance checked before an exit; with "F" a test takes 50 out of a sub-stock that
    // holds 1 and no question is asked.
    QString valest = u"T"_s;
    // AdicionaLinha looks at numlot alone to decide whether the row uses a batch; with numlot
    // empty, fillot and seqlot are ignored.
    QString numlot = {}, fillot = {}, seqlot = {};
    // The origin's name as the shortage line prints it after "no Estoque:".
    QString mulori = {};
};

// Types into a field of the authorisation dialog as a person does.
void Digita(QDialog &d, const char *campo, const QString &texto)
{
    // The field must exist in the dialog, as the pointer is used unchecked. Each character travels
    // as the text of a key event whose key is unknown, so upper and lower case arrive as given,
    // whatever the keyboard.
    auto *e = d.findChild<QLineEdit *>(QString::fromLatin1(campo));
    e->setFocus();
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Stands in for the printer and keeps each print-out as one string, the layout, "|" and then
// "sub-stock:quantity" for each row. A transfer of 5 from 0 to 2 printed without a layout becomes
// "|0:-5,2:5".
class ImpressaoGravada : public ImpressaoLancamentos {
public:
    void Imprime(Query &lancamentos, Query &transferencias, const QString &layout) override
    {
        QStringList linhas;
        // Entries come before the mirrored transfer rows, whatever order they were written in. The
        // walk leaves both queries at their end, so a caller that reads them later has to go to a
        // row first.
        for (Query *q : {&lancamentos, &transferencias})
            for (q->First(); !q->Eof(); q->Next())
                linhas << q->FieldByName(u"CODMUL"_s).AsString() + u':' + q->FieldByName(u"QTDMOV"_s).AsString();
        impressoes << layout + u'|' + linhas.join(u',');
    }
    // Novo does not empty it, so a test that prints more than once clears it between steps.
    QStringList impressoes;
};

}  // namespace

// Each test builds a posting in p, adds working rows with Adiciona, presses one of the buttons and
// then compares three things: the texts shown (respostas), the focus moves (focos) and what the
// tables hold. The tables are read through outra, a session of its own, so a row still inside an
// open transaction does not show up there. The tests of a suite share one database, which is why
// each creates products under codes that the others don't use.
class LancamentoEstoqueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"lancamento_estoque"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // The session starts from its initial state and only then receives the branch, the user
        // and the permissions; the posting is built last, when all of them are in place.
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        // Padded with blanks to six places, the form in which the written rows are expected to
        // carry the user (CODUSU).
        UsuarioCodigo = u"     3"_s;
        UsuarioApelido = u"VENDEDOR"_s;   // may date entries two days back, none ahead
        Permissoes({170, 181, 412});
        outra.Open(testdb::params(suite->Name()));
        Novo();
    }
    // A fresh posting as the screen holds it: the picker at noon today, focus and print recorded.
    void Novo()
    {
        // The previous posting goes away with its rows, and the new one has no hooks, so the focus
        // callback, the print-out and the date are set again here.
        p = std::make_unique<TLancamentoEstoque>();
        focos.clear();
        // Recorded as "row:column"; "2:" is a move to row 2 that names no column.
        p->FocaGrade = [this](int linha, const QString &coluna) { focos << u"%1:%2"_s.arg(linha).arg(coluna); };
        p->Impressao = &impressao;
        // Noon and not midnight: a picker at midnight takes the station's clock, which would make
        // the written time depend on when the test runs.
        p->DataLancamento = QDateTime(QDate::currentDate(), QTime(12, 0));
    }
    void TearDown() override
    {
        // The posting goes first, while the print recorder and the focus list it points to still
        // exist. The modal runner is global and may hold references to a test's local variables,
        // so it must not outlive the test.
        p.reset();
        SetModalRunner(nullptr);
        outra.Close();
    }
    static void Permissoes(std::initializer_list<int> numeros)
    {
        // Replaces the whole set instead of adding to it. Permission n sits at bit n - 1, so 412
        // is bit 411, and the array takes numbers from 1 to 1000.
        PermissoesSessao = QBitArray(1000, false);
        for (int n : numeros)
            PermissoesSessao.setBit(n - 1);
    }
    // A product of one grade item of its own ("TST" and the code), so each test owns its balances.
    static void Produto(const QString &codmat)
    {
        // The code is padded to five places in both tables ("  901"), while the reference uses it
        // bare ("TST901"). The item is always colour 100, size 100, which Estoque, Lote and
        // AdicionaLinha rely on.
        suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad, valest)"
                    " VALUES ('001', '%1', 'PRODUTO TESTE', 'ESTOQUE', 'TST%2', 2, '0', 'UN', 'T');"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep, qtdmul)"
                    " VALUES ('001', '%1', 100, 100, 'TST%2', 10, 1)"_s.arg(codmat.rightJustified(5), codmat));
    }
    // Stock put in by an entry written straight to the table (batch optional).
    static void Estoque(const QString &codmat, int codmul, double qtd, const QString &seqlot = {})
    {
        // The balance is not written here: the database derives it from the entry. The document
        // 'INICIAL' marks the row so that Lancamentos can leave it out. The last two values carry
        // their own quotes because they may also be a bare NULL, and the batch's branch and number
        // are either both given or both null.
        suite->Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
                    " docume, fillot, seqlot) VALUES ('001', '001', '%1', 100, 100, %2, localtimestamp(0), %3, %3, 3,"
                    " 'INICIAL', %4, %5)"_s.arg(codmat.rightJustified(5)).arg(codmul).arg(qtd)
                        .arg(seqlot.isEmpty() ? u"NULL"_s : u"'001'"_s,
                             seqlot.isEmpty() ? u"NULL"_s : u"'%1'"_s.arg(seqlot)));
    }
    // A batch of the product.
    static void Lote(const QString &codmat, const QString &seqlot, const QString &numlot)
    {
        // No quantity is given: the batch's balance comes from the entries that name it, so a test
        // calls this first and then Estoque with the same seqlot.
        suite->Exec(u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot)"
                    " VALUES ('001', '%1', '001', '%2', 100, 100, '%3')"_s.arg(seqlot, codmat.rightJustified(5), numlot));
    }
    // The row goes to the fixture's own posting; the static AdicionaLinha also serves a posting
    // that another station builds in its own thread.
    void Adiciona(const Linha &l, const std::function<void(Query &)> &ajuste = {}) { AdicionaLinha(p->Lancamento(), l, ajuste); }
    // A working row appended to a posting's list.
    static void AdicionaLinha(Query &q, const Linha &l, const std::function<void(Query &)> &ajuste = {})
    {
        // The row stays open for editing from here to Post, and ajuste has to run in between.
        q.Append();
        auto f = [&](const char *n) -> Field & { return q.FieldByName(QString::fromLatin1(n)); };
        f("CODFIL").SetAsString(u"001"_s);
        f("REFERENCIA").SetAsString(u"TST"_s + l.codmat);
        f("REFPRO").SetAsString(u"TST"_s + l.codmat);
        f("FILMAT").SetAsString(u"001"_s);
        f("CODMAT").SetAsString(l.codmat.rightJustified(5));
        f("CODCOR").SetAsInteger(100);
        f("CODTAM").SetAsInteger(100);
        f("DESMAT").SetAsString(u"PRODUTO TESTE"_s);
        f("ESPMAT").SetAsString(u"ESTOQUE"_s);
        f("TIPLAN").SetAsInteger(l.tiplan);
        f("SINAL").SetAsString(l.sinal);
        f("QTDDIG").SetAsFloat(l.qtd);
        f("VLRUNT").SetAsFloat(10);
        // Follows the fixed unit value of 10, so 5 units make 50. An adjustment that changes only
        // QTDDIG leaves this total as it was.
        f("VLRDIG").SetAsFloat(l.qtd * 10);
        f("DOCUME").SetAsString(u"DOC-1"_s);
        f("CODMUL").SetAsInteger(l.codmul);
        // A null value stays null here, which is what the check for a missing destination needs.
        f("CODMULPARA").SetValue(l.codmulpara);
        f("MULORI").SetAsString(l.mulori);
        f("VALEST").SetAsString(l.valest);
        // Without a batch number USALOT is left unset, so the row counts as one of a product
        // without batches.
        if (!l.numlot.isEmpty()) {
            f("USALOT").SetAsString(u"T"_s);
            f("NUMLOT").SetAsString(l.numlot);
            f("FILLOT").SetAsString(l.fillot);
            f("SEQLOT").SetAsString(l.seqlot);
        }
        // Runs after all the defaults, so a test can overwrite or clear any of them.
        if (ajuste)
            ajuste(q);
        q.Post();
    }
    // What another station reads: one line per row, fields joined by "|".
    QStringList Le(const QString &sql) { return LinhasSql(outra, sql); }
    // The product's entries other than the initial ones: "codmul|qtdmov".
    QStringList Lancamentos(const QString &codmat)
    {
        // Ordered by sequen, that is, in the order of writing. Entries that another station wrote
        // under its own document are included; only 'INICIAL' is left out. The cast to float8
        // gives "-3" without trailing decimals.
        return Le(u"SELECT codmul, qtdmov::float8 FROM tt_lan WHERE codmat = '%1' AND docume <> 'INICIAL'"
                  " ORDER BY sequen"_s.arg(codmat.rightJustified(5)));
    }
    double Saldo(const QString &codmat, int codmul)
    {
        // The filter has no colour or size and only the first row is read, so it suits products
        // with a single grade item, as Produto makes them. A balance that has no row yet reads as
        // 0.
        const QStringList l = Le(u"SELECT qtdest::float8 FROM tt_sal WHERE codfil = '001' AND codmat = '%1' AND codmul = %2"_s
                                     .arg(codmat.rightJustified(5)).arg(codmul));
        return l.isEmpty() ? 0 : l.first().toDouble();
    }

    // A second session on the same database, which sees only what has been committed.
    Connection outra{u"OutraEstacao"_s};
    // Answers the message boxes from the queue and keeps their texts. Both last until Clear, so a
    // test with several cases clears it before each.
    ScriptedAnswerer respostas;
    // Declared before p, which holds its address, so it is destroyed after p.
    ImpressaoGravada impressao;
    std::unique_ptr<TLancamentoEstoque> p;
    QStringList focos;
};

// The number in a case's description is the place of its check in the sequence. The "before" cases
// break two rules in one row and expect only the earlier text. The faulty row is the second one,
// after a correct transfer, so "2:..." in the focus also shows that the row number is right.
TEST_F(LancamentoEstoqueTest, EachRowCheckStopsWithItsTextAndColumnInOrderAndWritesNothing)
{
    Produto(u"901"_s);
    // Enough for the rows of every case, so no shortage question mixes with the row checks.
    Estoque(u"901"_s, 0, 50);
    const QDateTime amanha(QDate::currentDate().addDays(1), QTime(9, 0));
    struct Caso {
        const char *descricao;
        // Left empty in the case about the date, where the row itself is correct.
        std::function<void(Query &)> ajuste = {};
        QList<int> permissoes;
        // Invalid in the other cases, which then keep the noon of today set by Novo.
        QDateTime data;
        QString mensagem;
        QString foco;   // "linha:coluna" the grid moves to; empty: no focus change
    };
    // Builds an adjustment that sets one field; a default QVariant clears it. Everything is
    // captured by value because the closure runs long after this call has returned.
    auto set = [](const char *campo, QVariant v) {
        return [campo, v](Query &q) { q.FieldByName(QString::fromLatin1(campo)).SetValue(v); };
    };
    const QList<int> todas = {170, 181, 412};
    // Refusals about a permission or the date move no focus, except case 13, which goes to the row
    // without a column. In case 11 the leading row is a transfer too, so the text does not tell
    // which of the two rows stopped the posting.
    const Caso casos[] = {
        {"1 branch", set("CODFIL", u""_s), todas, {}, u"Informar filial"_s, u"2:CODFIL"_s},
        {"1 before 3: branch and reason blank",
         [](Query &q) { q.FieldByName(u"CODFIL"_s).SetAsString(u" "_s); q.FieldByName(u"TIPLAN"_s).Clear(); }, todas, {},
         u"Informar filial"_s, u"2:CODFIL"_s},
        {"2 reference", set("REFERENCIA", u""_s), todas, {}, u"Informar produto"_s, u"2:REFERENCIA"_s},
        {"2 size empty", set("CODTAM", QVariant()), todas, {}, u"Informar produto"_s, u"2:REFERENCIA"_s},
        {"3 reason", set("TIPLAN", QVariant()), todas, {}, u"Informar motivo"_s, u"2:TIPLAN"_s},
        {"4 quantity 0", set("QTDDIG", 0.0), todas, {}, u"Informar quantidade"_s, u"2:QTDDIG"_s},
        {"4 before 8: quantity and document",
         [](Query &q) { q.FieldByName(u"QTDDIG"_s).Clear(); q.FieldByName(u"DOCUME"_s).Clear(); }, todas, {},
         u"Informar quantidade"_s, u"2:QTDDIG"_s},
        {"5 value of a non-editable reason", set("VLRUNT", 0.0), todas, {},
         u"Para lançamentos com motivo não editável é necessário que o produto tenha valor unitário maior que zero"_s,
         u"2:REFERENCIA"_s},
        {"6 unit value of an editable reason",
         [](Query &q) { q.FieldByName(u"LANEDI"_s).SetAsString(u"T"_s); q.FieldByName(u"VLRUNT"_s).Clear(); }, todas,
         {}, u"Informar valor unitário"_s, u"2:VLRUNT"_s},
        {"7 total", set("VLRDIG", -1.0), todas, {}, u"Informar valor total do lançamento"_s, u"2:VLRDIG"_s},
        {"8 document", set("DOCUME", u"   "_s), todas, {}, u"Informar documento"_s, u"2:DOCUME"_s},
        {"9 sub-stock", set("CODMUL", QVariant()), todas, {}, u"Informar estoque"_s, u"2:CODMUL"_s},
        {"10 entry without 170", set("SINAL", u"+"_s), {181, 412}, {},
         u"Usuário sem permissão 170 - Lançamento avulso no estoque."_s, {}},
        {"11 transfer without 181", set("SINAL", u"*"_s), {170, 412}, {},
         u"Usuário sem permissão 181 - Transferir produtos entre sub-estoques."_s, {}},
        {"12 transfer without destination", set("SINAL", u"*"_s), todas, {},
         u"Informar os estoques para transferência"_s, u"2:CODMULPARA"_s},
        {"13 no sign without 170: the grid only", set("SINAL", u""_s), {181, 412}, {},
         u"Usuário sem permissão para fazer lançamentos"_s, u"2:"_s},
        {"14 batch product without batch", set("USALOT", u"T"_s), todas, {},
         u"Para produto que usa lote, o preenchimento do número do lote é obrigatório."_s, u"2:NUMLOT"_s},
        {"15 tomorrow, no day ahead allowed", {}, todas, amanha,
         u"Lançamento fora do limite de dias aceitos para este usuário."_s, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        PermissoesSessao = QBitArray(1000, false);
        for (int n : c.permissoes)
            PermissoesSessao.setBit(n - 1);
        // Has to come before the case's date is set, because it puts the picker back to noon and
        // empties the recorded focus moves.
        Novo();
        if (c.data.isValid())
            p->DataLancamento = c.data;
        respostas.Clear();
        Adiciona({u"901"_s, u"*"_s, 1, 0, 2, 2});   // a transfer passes the sign checks without 170
        Adiciona({u"901"_s, u"-"_s, 2}, c.ajuste);
        EXPECT_FALSE(p->btOkClick());
        // Exactly one text: the first failed check ends the posting and the later ones stay
        // silent.
        EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
        EXPECT_EQ(focos, c.foco.isEmpty() ? QStringList() : QStringList{c.foco});
        EXPECT_EQ(p->Lancamento().RecordCount(), 2);   // the rows stay as they were
        // Moves to the faulty row. QTDMOV, the signed quantity, must still be null, so a refused
        // posting leaves no half-prepared values in the list.
        p->Lancamento().Last();
        EXPECT_TRUE(p->Lancamento().FieldByName(u"QTDMOV"_s).IsNull());
        EXPECT_EQ(Lancamentos(u"901"_s), QStringList());
    }
}

TEST_F(LancamentoEstoqueTest, TheDayWindowAndTheEntryTime)
{
    // The salesman may date entries two days back (MINDAT 2) and none ahead (MAXDAT empty).
    Produto(u"902"_s);
    // Read once, so the pickers and the expected texts are built from the same day.
    const QDate hoje = QDate::currentDate();
    struct Caso {
        const char *descricao;
        QDateTime picker;
        QString gravado;   // DATMOV written; empty: refused
    };
    // Two days back is the last day accepted and three days back the first refused. The first case
    // also shows that only midnight is replaced by the clock: 09:15 is written as 09:15:00.
    const Caso casos[] = {
        {"the day before yesterday at midnight takes the station's time", QDateTime(hoje.addDays(-2), QTime(0, 0)),
         hoje.addDays(-2).toString(u"yyyy-MM-dd"_s) + u" 10:20:30"_s},
        {"a time of day stays", QDateTime(hoje, QTime(9, 15)), hoje.toString(u"yyyy-MM-dd"_s) + u" 09:15:00"_s},
        {"three days back is refused", QDateTime(hoje.addDays(-3), QTime(9, 15)), {}},
        {"an empty picker is refused: an undated entry would move no balance", QDateTime(), {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // Clears what the previous case wrote, so the query below finds this case's row or
        // nothing.
        suite->Exec(u"DELETE FROM tt_lan WHERE codmat = '  902'"_s);
        respostas.Clear();
        p->DataLancamento = c.picker;
        // A fixed clock makes the time that replaces midnight predictable: 10:20:30.
        p->Relogio = [] { return QTime(10, 20, 30); };
        Adiciona({u"902"_s, u"+"_s, 1, 0, {}, 3});
        EXPECT_EQ(p->btOkClick(), !c.gravado.isEmpty());
        const QStringList datas = Le(u"SELECT to_char(datmov, 'YYYY-MM-DD HH24:MI:SS') FROM tt_lan WHERE codmat = '  902'"_s);
        EXPECT_EQ(datas, c.gravado.isEmpty() ? QStringList() : QStringList{c.gravado});
        if (!c.picker.isValid())
            EXPECT_EQ(respostas.Texts(), QStringList{TLancamentoEstoque::kSemData});
        // A refused row stays in the list and would be posted along with the next case's row, so
        // each case ends with a new posting.
        Novo();
    }
}

TEST_F(LancamentoEstoqueTest, TheSwitchAndTheEmptyList)
{
    // "MOV" closed for inclusions: refused before any row check, the print flag cleared.
    suite->Exec(u"UPDATE tt_ied SET inclui = 'F' WHERE tabela = 'MOV'"_s);
    // The row has no branch and would stop at the first row check; the single text about the
    // switch shows that the switch is looked at before any row.
    Adiciona({u"999"_s}, [](Query &q) { q.FieldByName(u"CODFIL"_s).Clear(); });
    EXPECT_FALSE(p->PadraoClick());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é possível incluir lançamentos no estoque"_s});
    EXPECT_FALSE(p->ImprimeAoGravar());
    // Switched on again because the later tests of the suite post in the same database.
    suite->Exec(u"UPDATE tt_ied SET inclui = 'T' WHERE tabela = 'MOV'"_s);

    // The empty list: the branch question first, then nothing to write.
    Novo();
    respostas.Clear();
    // The user holds 412, so Yes is enough and no authorisation dialog opens; the posting then
    // goes on to find that it has no rows.
    respostas.Queue(mb::IDYES);
    EXPECT_FALSE(p->PadraoClick());
    EXPECT_EQ(respostas.Texts(),
              (QStringList{u"Os erros abaixo podem ser gravados mediante permissão \r\n412 - \"Autoriza lançamento avulso "
                           "sem estoque\".\r\nDeseja gravar lançamentos com estas inconsistências?\r\nÉ necessário escolher "
                           "a filial para realizar o cálculo do estoque."_s,
                           u"Nenhum registro foi incluído"_s}));
    EXPECT_FALSE(p->ImprimeAoGravar());
    EXPECT_TRUE(impressao.impressoes.isEmpty());
}

TEST_F(LancamentoEstoqueTest, ATransferWritesTwoRowsThatTheDatabaseTurnsIntoBalances)
{
    Produto(u"903"_s);
    Lote(u"903"_s, u"9031"_s, u"L-903"_s);
    Estoque(u"903"_s, 0, 10, u"9031"_s);
    p->DataLancamento = QDateTime(QDate::currentDate(), QTime(8, 30));
    // Five units of batch 9031 from the main stock (0) to sub-stock 2, with reason 2.
    Adiciona({u"903"_s, u"*"_s, 5, 0, 2, 2, u"T"_s, u"L-903"_s, u"001"_s, u"9031"_s});
    EXPECT_TRUE(p->PadraoClick());
    // One working row counts as two, since the mirrored row is a record of its own.
    EXPECT_EQ(respostas.Texts(), QStringList{u"2 registro(s) incluso(s)"_s});
    // The origin is written first, with quantity and value negative (-5 and -50), then the
    // destination with the same figures positive; batch, document, user and time are equal in
    // both.
    EXPECT_EQ(Le(u"SELECT codmul, qtdmov::float8, vlrmov::float8, tiplan, docume, fillot, seqlot, tipmov, sitmov, filusu,"
                 " codusu, to_char(datmov, 'HH24:MI'), atu_em IS NOT NULL"
                 " FROM tt_lan WHERE codmat = '  903' AND docume <> 'INICIAL' ORDER BY sequen"_s),
              (QStringList{u"0|-5|-50|2|DOC-1|001|9031|A|N|001|     3|08:30|True"_s,
                           u"2|5|50|2|DOC-1|001|9031|A|N|001|     3|08:30|True"_s}));
    // The other station reads the balances the database keeps.
    EXPECT_EQ(Saldo(u"903"_s, 0), 5);
    EXPECT_EQ(Saldo(u"903"_s, 2), 5);
    // The batch has a balance for each sub-stock: 10 - 5 = 5 left at the origin and 5 at the
    // destination.
    EXPECT_EQ(Le(u"SELECT codmul, qtdest::float8 FROM tt_slt WHERE seqlot = '9031' ORDER BY codmul"_s),
              (QStringList{u"0|5"_s, u"2|5"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tr_mov WHERE codmat = '  903' AND codmul = 2"_s), QStringList{u"1"_s});
    // Printed as written, then the list is empty.
    EXPECT_EQ(impressao.impressoes, QStringList{u"|0:-5,2:5"_s});
    EXPECT_EQ(p->Lancamento().RecordCount(), 0);
    // The mirrored rows are still held after the posting, while the list of entries is already
    // empty.
    EXPECT_EQ(p->Transferencia().RecordCount(), 1);
}

// What the user typed in the remarks and the document reaches the table as typed, whatever its
// characters (the rows go to the server as one JSON value), and quantities and values keep their
// decimals.
TEST_F(LancamentoEstoqueTest, TypedTextsAndDecimalsAreWrittenAsTyped)
{
    struct Caso {
        const char *nota;
        QString observ, docume;
        double qtd;
    };
    // The quantities 1, 2.5 and 0.125 have exact binary forms, so the values read back can be
    // compared for equality.
    const QList<Caso> casos = {
        {"quotes and a backslash", u"CAIXA \"AZUL\" C:\\ESTOQUE\\"_s, u"NF \"12\""_s, 1},
        {"line breaks and a tab", u"LINHA 1\r\nLINHA 2\tFIM"_s, u"DOC\t2"_s, 2.5},
        {"accents and symbols", u"AÇÃO É ÚTIL – 50% {ok} [x] ✓"_s, u"Nº 3/Ç"_s, 0.125},
    };
    Produto(u"951"_s);
    // Covers the 3.625 units of the three rows, so no question is asked.
    Estoque(u"951"_s, 0, 100);
    // All the cases go into one posting, so a character that broke the shared JSON value would
    // spoil the other rows as well.
    for (const Caso &c : casos)
        Adiciona({u"951"_s, u"-"_s, c.qtd}, [&c](Query &q) {
            q.FieldByName(u"OBSERV"_s).SetAsString(c.observ);
            q.FieldByName(u"DOCUME"_s).SetAsString(c.docume);
            q.FieldByName(u"VLRDIG"_s).SetAsFloat(c.qtd * 10);
        });
    // The comparisons below need the rows, so a refusal ends the test here and shows the texts
    // that were given.
    ASSERT_TRUE(p->SalvaClick()) << respostas.Texts().join(u" | "_s).toStdString();
    Query q(&outra);
    q.SQL().SetText(u"SELECT observ, docume, qtdmov::float8, vlrmov::float8 FROM tt_lan"
                    " WHERE codmat = '  951' AND docume <> 'INICIAL' ORDER BY sequen"_s);
    q.Open();
    // Checked first because the loop walks the rows and the cases side by side; the order by
    // sequen matches the order in which they were added.
    ASSERT_EQ(q.RecordCount(), casos.size());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        EXPECT_EQ(q.Fields(0).AsString(), c.observ);
        EXPECT_EQ(q.Fields(1).AsString(), c.docume);
        EXPECT_EQ(q.Fields(2).AsFloat(), -c.qtd);
        EXPECT_EQ(q.Fields(3).AsFloat(), -c.qtd * 10);
        q.Next();
    }
}

TEST_F(LancamentoEstoqueTest, RowsOfOneBalanceAddUpAndOnlyExitsOfCheckedProductsAreChecked)
{
    Produto(u"904"_s);
    // The main stock holds 6 and sub-stock 1 holds 1; the two are separate balances, each with a
    // shortage line of its own.
    Estoque(u"904"_s, 0, 6);
    Estoque(u"904"_s, 1, 1);
    const QString pergunta = u"Os erros abaixo podem ser gravados mediante permissão \r\n412 - \"Autoriza lançamento avulso "
                             "sem estoque\".\r\nDeseja gravar lançamentos com estas inconsistências?\r\n"_s;

    // 3 + 4 out of 6: one line, 7 informed; the sub-stock named when not the main one.
    Adiciona({u"904"_s, u"-"_s, 3});
    // Its 100 units don't count as available to the exits of the same posting either: the text
    // still says 6 and not 106.
    Adiciona({u"904"_s, u"+"_s, 100, 0, {}, 3});   // an entry is never checked
    Adiciona({u"904"_s, u"-"_s, 4});
    // A transfer is checked as an exit from its origin: 2 asked of the 1 in sub-stock 1. The name
    // given in MULORI appears at the end of the line.
    Adiciona({u"904"_s, u"*"_s, 2, 1, 0, 2, u"T"_s, {}, {}, {}, u"MOSTRUÁRIO"_s});
    // The question is put even to a user who holds 412, and No leaves all four rows in the list.
    respostas.Queue(mb::IDNO);
    EXPECT_FALSE(p->btOkClick());
    EXPECT_EQ(respostas.Texts(),
              QStringList{pergunta
                          + u"- Estoque insuficiente para o produto: TST904 - PRODUTO TESTE ESTOQUE (Disponível: 6 / "
                            "Informado: 7)\r\n- Estoque insuficiente para o produto: TST904 - PRODUTO TESTE ESTOQUE "
                            "(Disponível: 1 / Informado: 2) no Estoque: MOSTRUÁRIO\r\n"_s});
    EXPECT_EQ(Lancamentos(u"904"_s), QStringList());
    EXPECT_EQ(p->Lancamento().RecordCount(), 4);

    // 6 out of 6 passes, and so does a product whose stock is not checked.
    Novo();
    respostas.Clear();
    Adiciona({u"904"_s, u"-"_s, 6});
    // Takes 50 from a sub-stock that holds 1; VALEST "F" keeps the row out of the check.
    Adiciona({u"904"_s, u"-"_s, 50, 1, {}, 5, u"F"_s});
    EXPECT_TRUE(p->btOkClick());
    EXPECT_EQ(respostas.Texts(), QStringList{u"2 registro(s) incluso(s)"_s});
    EXPECT_EQ(Lancamentos(u"904"_s), (QStringList{u"0|-6"_s, u"1|-50"_s}));

    // A batch short while its product is not: the batch line.
    Produto(u"905"_s);
    Lote(u"905"_s, u"9051"_s, u"L-905"_s);
    // The batch has 2 and the product 2 + 8 = 10, so an exit of 3 is covered by the product and
    // short only in the batch.
    Estoque(u"905"_s, 0, 2, u"9051"_s);
    Estoque(u"905"_s, 0, 8);
    Novo();
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    Adiciona({u"905"_s, u"-"_s, 3, 0, {}, 5, u"T"_s, u"L-905"_s, u"001"_s, u"9051"_s});
    EXPECT_FALSE(p->btOkClick());
    EXPECT_EQ(respostas.Texts(),
              QStringList{pergunta
                          + u"- Estoque insuficiente para o lote L-905 do produto: TST905 - PRODUTO TESTE ESTOQUE "
                            "(Disponível: 2 / Informado: 3)\r\n"_s});
}

TEST_F(LancamentoEstoqueTest, AShortagePostsForAHolderOf412OrWithAnAuthorisation)
{
    Produto(u"906"_s);
    Estoque(u"906"_s, 0, 1);
    struct Caso {
        const char *descricao;
        bool tem412;
        int resposta;
        QString usuario, senha;   // typed in the authorisation dialog; empty: the dialog is left
        bool gravou;
    };
    // The authorisation dialog opens only when the user lacks 412 and answers Yes. It must then
    // name someone who holds 412: the manager's login lets the posting through and the salesman's
    // does not.
    const Caso casos[] = {
        {"the user holds 412", true, mb::IDYES, {}, {}, true},
        {"the question answered No", false, mb::IDNO, {}, {}, false},
        {"the manager authorises", false, mb::IDYES, u"GERENTE"_s, u"gerente"_s, true},
        {"a user without 412 in the dialog", false, mb::IDYES, u"VENDEDOR"_s, u"vendedor"_s, false},
        {"the dialog left", false, mb::IDYES, {}, {}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // Removes the exit a previous case posted, so the list read below holds only this case's
        // row.
        suite->Exec(u"DELETE FROM tt_lan WHERE codmat = '  906' AND docume <> 'INICIAL'"_s);
        c.tem412 ? Permissoes({170, 181, 412}) : Permissoes({170, 181});
        QStringList rotulos;
        // Takes the place of the modal loop: what it returns is the dialog's answer. It runs only
        // if a dialog opens, so the labels collected show whether one did.
        SetModalRunner([&](QDialog &d) {
            rotulos << d.findChild<QLabel *>(u"Label1"_s)->text();
            if (c.usuario.isEmpty())
                return int(QDialog::Rejected);
            // Shown before typing, so that the fields can take the focus.
            d.show();
            Digita(d, "edNome", c.usuario);
            Digita(d, "edSenha", c.senha);
            // Return in the password field confirms the dialog. Its result is read afterwards and
            // stays Rejected when the login was not accepted.
            QTest::keyClick(d.findChild<QLineEdit *>(u"edSenha"_s), Qt::Key_Return);
            const int r = d.result();
            d.hide();
            return r;
        });
        Novo();
        respostas.Clear();
        respostas.Queue(c.resposta);
        Adiciona({u"906"_s, u"-"_s, 3});
        EXPECT_EQ(p->btOkClick(), c.gravou);
        const bool perguntou = !c.tem412 && c.resposta == mb::IDYES;
        EXPECT_EQ(rotulos, perguntou ? QStringList{u"Usuário"_s} : QStringList());
        EXPECT_EQ(Lancamentos(u"906"_s), c.gravou ? QStringList{u"0|-3"_s} : QStringList());
        EXPECT_EQ(p->Lancamento().RecordCount(), c.gravou ? 0 : 1);
        // The runner holds references to this round's labels and case, so it is removed before
        // they go out of scope.
        SetModalRunner(nullptr);
    }
}

TEST_F(LancamentoEstoqueTest, AFailureAtTheLastMirroredRowWritesNothingAndKeepsTheRows)
{
    Produto(u"907"_s);
    Estoque(u"907"_s, 0, 10);
    // Raises an error only for a row of this product in sub-stock 2. The posting writes -1, -4 and
    // then the mirrored +4, so the first two rows are already in when the third fails.
    suite->Exec(u"CREATE FUNCTION teste_falha_lan() RETURNS trigger LANGUAGE plpgsql AS $$"
                " BEGIN IF NEW.codmat = '  907' AND NEW.codmul = 2 THEN RAISE EXCEPTION 'falha de teste'; END IF;"
                " RETURN NEW; END $$;"
                "CREATE TRIGGER tg_teste_falha BEFORE INSERT ON tt_lan FOR EACH ROW EXECUTE FUNCTION teste_falha_lan()"_s);
    Adiciona({u"907"_s, u"-"_s, 1});
    Adiciona({u"907"_s, u"*"_s, 4, 0, 2, 2});
    // A database failure reaches the caller as an exception, unlike a refused check, which returns
    // false.
    EXPECT_THROW(p->SalvaClick(), EDatabaseError);
    // The trigger goes first, because PostgreSQL does not drop a function that a trigger still
    // uses.
    suite->Exec(u"DROP TRIGGER tg_teste_falha ON tt_lan; DROP FUNCTION teste_falha_lan()"_s);
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(Lancamentos(u"907"_s), QStringList());
    EXPECT_EQ(Saldo(u"907"_s, 0), 10);
    EXPECT_EQ(Saldo(u"907"_s, 2), 0);
    Query &l = p->Lancamento();
    EXPECT_EQ(l.RecordCount(), 2);
    // The signed quantity and the time stamp filled in for the failed attempt must be null again
    // in every row, so that the list is as it was before the button was pressed.
    for (l.First(); !l.Eof(); l.Next()) {
        EXPECT_TRUE(l.FieldByName(u"QTDMOV"_s).IsNull());
        EXPECT_TRUE(l.FieldByName(u"ATU_EM"_s).IsNull());
    }
    // Posting again once the fault is gone writes each row once.
    respostas.Clear();
    EXPECT_TRUE(p->SalvaClick());
    // Two working rows give three entries, with nothing left over from the first attempt.
    EXPECT_EQ(Lancamentos(u"907"_s), (QStringList{u"0|-1"_s, u"0|-4"_s, u"2|4"_s}));
}

// The other station writes an entry of the product and keeps its transaction open until this
// station's posting waits for it (seen in pg_locks); then it commits.
class LancamentoConcorrenteTest : public LancamentoEstoqueTest {
protected:
    // Returns once the entry is written and still uncommitted. The other thread ends only after
    // this station has waited for a lock, so the caller must go on to post on the same balance.
    // Keep the returned object until its result has been read.
    std::unique_ptr<testdb::OutraSessao> OutraEstacaoLanca(const QString &codmat, double qtd, int codtam = 100)
    {
        // Shared because the lambda captures by copy and a promise cannot be copied.
        auto gravou = std::make_shared<std::promise<void>>();
        std::future<void> pronto = gravou->get_future();
        // Read before the other session starts: it is the server process of this station's
        // connection, the one whose waiting is looked for.
        const int pid = suite->Geral().BackendPid();
        auto s = std::make_unique<testdb::OutraSessao>(suite->Name(), [=](Connection &c) {
            c.StartTransaction();
            c.ExecuteDirect(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov,"
                            " tiplan, docume) VALUES ('001', '001', '%1', 100, %3, 0, localtimestamp(0), %2, %2, 5,"
                            " 'OUTRA')"_s.arg(codmat.rightJustified(5)).arg(qtd).arg(codtam));
            // Given only after the insert, so its locks are already held when the caller goes on.
            gravou->set_value();
            for (;;) {
                Query q(&c);
                // A lock not granted means that the process is waiting for it. pg_locks shows the
                // present state even inside this open transaction.
                q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
                q.ParamByName(u"p"_s).SetValue(pid);
                q.Open();
                if (q.Fields(0).AsInteger() > 0)
                    break;
            }
            // Releases the locks; this station's posting then continues and sees the new entry.
            c.Commit();
            return u"ok"_s;
        });
        pronto.wait();
        return s;
    }
};

TEST_F(LancamentoConcorrenteTest, TwoEntriesAtOnceAreBothKept)
{
    Produto(u"908"_s);
    auto outraEstacao = OutraEstacaoLanca(u"908"_s, 3);
    // Waits for the other station's 3 and then adds its 4. There was no stock before, so a balance
    // of 7 shows that neither entry overwrote the other.
    Adiciona({u"908"_s, u"+"_s, 4, 0, {}, 3});
    EXPECT_TRUE(p->btOkClick());
    EXPECT_EQ(outraEstacao->Resultado(), u"ok"_s);
    EXPECT_EQ(Saldo(u"908"_s, 0), 7);
    EXPECT_EQ(Le(u"SELECT qtdmov::float8 FROM tt_lan WHERE codmat = '  908' ORDER BY qtdmov"_s),
              (QStringList{u"3"_s, u"4"_s}));
}

TEST_F(LancamentoConcorrenteTest, OfTwoExitsCheckedAtOnceAgainstOneBalanceTheSecondIsRefused)
{
    Produto(u"909"_s);
    Estoque(u"909"_s, 0, 6);
    auto outraEstacao = OutraEstacaoLanca(u"909"_s, -4);   // checked against 6, not committed yet
    // Passes the first check, 4 out of 6, as the other station's exit is not visible yet. Once
    // that one commits, the reading under the lock finds 6 - 4 = 2.
    Adiciona({u"909"_s, u"-"_s, 4});
    EXPECT_FALSE(p->btOkClick());
    EXPECT_EQ(outraEstacao->Resultado(), u"ok"_s);
    // A change noticed under the lock cannot be overridden, although this user holds 412.
    ASSERT_EQ(respostas.Texts().size(), 1);   // no question: a refusal
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"O estoque mudou desde a verificação"_s));
    EXPECT_TRUE(respostas.Texts().first().contains(u"(Disponível: 2 / Informado: 4)"_s));
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(Saldo(u"909"_s, 0), 2);
    EXPECT_EQ(Lancamentos(u"909"_s), QStringList{u"0|-4"_s});   // the other station's only
    EXPECT_EQ(p->Lancamento().RecordCount(), 1);
    p->Lancamento().First();
    EXPECT_TRUE(p->Lancamento().FieldByName(u"QTDMOV"_s).IsNull());
}

// The family kept in units (MEI500: units and boxes of 12) holds 30 units. Another station
// takes one unit out and has not committed when this one checks 2 boxes and 6 units against
// the 30; read again under the lock, the 29 units left fall short of the 30 asked, counted
// together in units, and the posting is refused.
TEST_F(LancamentoConcorrenteTest, BoxesAndUnitsAreReadAgainTogetherInUnits)
{
    AjustaUnidadesMeia(*suite, outra, 30);
    ASSERT_DOUBLE_EQ(UnidadesMeia(outra), 30);
    auto outraEstacao = OutraEstacaoLanca(u"5"_s, -1, 31);
    // Two boxes of 12 and 6 units make 24 + 6 = 30, exactly the stock seen by the first check. The
    // names are captured explicitly because C++17 does not let a lambda capture structured
    // bindings by themselves.
    for (const auto &[referencia, codtam, qtd] : {std::tuple{u"MEI500-CX12"_s, 32, 2.0}, {u"MEI500-UN"_s, 31, 6.0}})
        Adiciona({u"5"_s, u"-"_s, qtd}, [&, referencia = referencia, codtam = codtam](Query &q) {
            q.FieldByName(u"REFERENCIA"_s).SetAsString(referencia);
            q.FieldByName(u"REFPRO"_s).SetAsString(referencia);
            q.FieldByName(u"CODTAM"_s).SetAsInteger(codtam);
            q.FieldByName(u"DESMAT"_s).SetAsString(u"MEIA ESPORTIVA"_s);
            q.FieldByName(u"ESPMAT"_s).SetAsString(u"CANO CURTO"_s);
        });
    EXPECT_FALSE(p->btOkClick());
    EXPECT_EQ(outraEstacao->Resultado(), u"ok"_s);
    ASSERT_EQ(respostas.Texts().size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"O estoque mudou desde a verificação"_s));
    // One line for the whole family, under the reference of the unit, with both figures in units.
    EXPECT_TRUE(respostas.Texts().first().contains(u"MEI500-UN - MEIA ESPORTIVA CANO CURTO (Disponível: 29 / Informado: 30)"_s))
        << respostas.Texts().first().toStdString();
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_DOUBLE_EQ(UnidadesMeia(outra), 29);
    // DOC-1 is the document AdicionaLinha gives its rows, so this counts this station's entries
    // and not the other's.
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_lan WHERE codmat = '    5' AND docume = 'DOC-1'"_s), QStringList{u"0"_s});
    EXPECT_EQ(p->Lancamento().RecordCount(), 2);
}

// Two stations post entries of the same two batches in opposite order, each into its own
// sub-stock. The first is held by a third session at the day summaries of its second item,
// after its first row; the second then waits for it (seen in pg_locks) instead of taking the
// batch the first needs next, and both postings are written, one after the other.
TEST_F(LancamentoConcorrenteTest, TwoPostingsOfTheSameBatchesInOppositeOrderTakeTurns)
{
    // Each product gets a batch named after it (9121 and 9131) with 10 units in the main stock;
    // that entry also creates the day summary the third session locks.
    for (const QString &codmat : {u"912"_s, u"913"_s}) {
        Produto(codmat);
        Lote(codmat, codmat + u'1', u"L-"_s + codmat);
        Estoque(codmat, 0, 10, codmat + u'1');
    }
    const int pid = suite->Geral().BackendPid();
    // Shared between threads: postou tells the third session that this station's posting is over,
    // and esperou reports that it was seen waiting.
    std::atomic<bool> postou{false}, esperou{false};
    auto segura = std::make_shared<std::promise<void>>();
    std::future<void> seguro = segura->get_future();
    testdb::OutraSessao terceira(suite->Name(), [&, segura, pid](Connection &c) {
        c.StartTransaction();
        // Locks the summary of 913 in the main stock, so the first station can write its row of
        // 912 and then stops at 913.
        c.ExecuteDirect(u"SELECT 1 FROM tr_mov WHERE codmat = '  913' AND codmul = 0 FOR UPDATE"_s);
        segura->set_value();
        // Ends when this station is seen waiting or when its posting has returned; without the
        // second condition a posting that never waited would leave this loop running.
        while (!postou) {
            Query q(&c);
            q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
            q.ParamByName(u"p"_s).SetValue(pid);
            q.Open();
            if (q.Fields(0).AsInteger() > 0) {
                esperou = true;
                break;
            }
        }
        // Nothing was changed; ending the transaction frees the summary so that the first station
        // can go on.
        c.Rollback();
        return u"ok"_s;
    });
    // The first station may start only when the summary is already locked, or it would finish
    // without stopping.
    seguro.wait();
    // The first station: 912 then 913 into the main stock.
    testdb::OutraSessao primeira(suite->Name(), [](Connection &c) {
        // Works on its own connection and in its own thread, so it is a separate posting from the
        // fixture's p.
        TLancamentoEstoque a(c, c);
        a.DataLancamento = QDateTime(QDate::currentDate(), QTime(12, 0));
        AdicionaLinha(a.Lancamento(), {u"912"_s, u"+"_s, 2, 0, {}, 3, u"T"_s, u"L-912"_s, u"001"_s, u"9121"_s});
        AdicionaLinha(a.Lancamento(), {u"913"_s, u"+"_s, 2, 0, {}, 3, u"T"_s, u"L-913"_s, u"001"_s, u"9131"_s});
        return a.SalvaClick() ? u"ok"_s : u"recusado"_s;
    });
    // This station starts only when the first is held in the middle of its posting, with 912
    // written and 913 pending.
    ASSERT_TRUE(primeira.EsperaUmBloqueio(outra));
    // This station: 913 then 912 into the show-room.
    Adiciona({u"913"_s, u"+"_s, 3, 1, {}, 3, u"T"_s, u"L-913"_s, u"001"_s, u"9131"_s});
    Adiciona({u"912"_s, u"+"_s, 3, 1, {}, 3, u"T"_s, u"L-912"_s, u"001"_s, u"9121"_s});
    bool gravou = false;
    // An error such as a deadlock is recorded instead of leaving the test, so that postou is still
    // set and the third session can end.
    try {
        gravou = p->btOkClick();
    } catch (const Exception &e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
    postou = true;
    EXPECT_TRUE(gravou);
    EXPECT_EQ(primeira.Resultado(), u"ok"_s);
    EXPECT_EQ(terceira.Resultado(), u"ok"_s);
    // Without this the test could pass with the two postings merely run one after the other, never
    // having met.
    EXPECT_TRUE(esperou);
    EXPECT_FALSE(suite->Geral().InTransaction());
    // The first station's rows, then this one's; each batch has its 10, 2 and 3.
    EXPECT_EQ(Le(u"SELECT trim(codmat), codmul, qtdmov::float8 FROM tt_lan WHERE docume = 'DOC-1'"
                 " AND codmat IN ('  912', '  913') ORDER BY sequen"_s),
              (QStringList{u"912|0|2"_s, u"913|0|2"_s, u"913|1|3"_s, u"912|1|3"_s}));
    // The batch total covers both sub-stocks: 10 + 2 + 3 = 15.
    EXPECT_EQ(Le(u"SELECT sequen, qtdest::float8 FROM tt_lot WHERE sequen IN ('9121', '9131') ORDER BY sequen"_s),
              (QStringList{u"9121|15"_s, u"9131|15"_s}));
    // By sub-stock, the first station's 2 join the initial 10 in the main stock (12) and this
    // station's 3 stand alone in sub-stock 1.
    EXPECT_EQ(Le(u"SELECT seqlot, codmul, qtdest::float8 FROM tt_slt WHERE seqlot IN ('9121', '9131')"
                 " ORDER BY seqlot, codmul"_s),
              (QStringList{u"9121|0|12"_s, u"9121|1|3"_s, u"9131|0|12"_s, u"9131|1|3"_s}));
}

TEST_F(LancamentoEstoqueTest, ThePrintFlagFollowsTheMenuAndOkKeepsTheLastChoice)
{
    Produto(u"910"_s);
    struct Passo {
        const char *acao;
        QString impresso;   // what the print-out received; empty: nothing printed
    };
    // The steps run on one posting object and each depends on the one before: choosing a layout
    // turns printing on, OK repeats it with the same layout, SalvaClick turns it off, and
    // PadraoClick turns it on again with no layout.
    const Passo passos[] = {
        {"ok", {}},   // the screen opens with the flag off
        {"layout", u"LANEST/Resumo.rtm|0:1"_s},
        {"ok", u"LANEST/Resumo.rtm|0:1"_s},
        {"salva", {}},
        {"padrao", u"|0:1"_s},
    };
    for (const Passo &passo : passos) {
        SCOPED_TRACE(passo.acao);
        impressao.impressoes.clear();
        // A successful posting empties the list, so each step adds its own row; the print-out then
        // shows "0:1" alone. An entry needs no stock.
        Adiciona({u"910"_s, u"+"_s, 1, 0, {}, 3});
        const QString a = QString::fromLatin1(passo.acao);
        const bool ok = a == u"ok"_s       ? p->btOkClick()
                        : a == u"layout"_s ? p->mnLanEstRBEventItem(u"LANEST/Resumo.rtm"_s)
                        : a == u"salva"_s  ? p->SalvaClick()
                                           : p->PadraoClick();
        EXPECT_TRUE(ok);
        EXPECT_EQ(impressao.impressoes, passo.impresso.isEmpty() ? QStringList() : QStringList{passo.impresso});
        // The mark after a step must agree with whether that step printed, since the next OK goes
        // by it.
        EXPECT_EQ(p->SalvaImprimeMarcado, !passo.impresso.isEmpty());
    }
}

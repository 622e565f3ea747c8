// The future-delivery data against the real server: the update objects change exactly one row
// (and refuse when it is gone, and never insert or delete), the partner query, and the rules of
// the delivery address and the batch of a grid row with their messages and answers.
#include "logistica_teste.h"

#include "foundation/ljuupsql.h"
#include "logistics/ljdeffut.h"
#include "logistics/ljfvirom.h"
#include "logistics/ljuendlot.h"
#include "platform/exception.h"
#include "support/screenshot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One database serves all the tests of the suite. SetUp renews the batch balances and the data
// module, but other changes, such as deleted sale items, stay for the tests that run later, so a
// new test must not count on untouched rows.
class EntregaFuturaDados : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = logistica::NovaLoja(u"entrega_futura_dados"_s);
        // The sub-stock is inserted where the store does not have it yet. Batch 9301 is made for
        // product 301, colour 1, size 11, the same product that LinhaGrade puts in its row. Keys
        // are padded with blanks on the left to their full width, and a lookup without the padding
        // would find nothing.
        suite->Exec(u"INSERT INTO td_mul (codtab, desmul, mulati) SELECT 2, 'AVARIADOS', 'T' "
                    u" WHERE NOT EXISTS (SELECT 1 FROM td_mul WHERE codtab = 2); "
                    u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati) "
                    u"VALUES ('001', '      9301', '001', '  301', 1, 11, 'L-SOFA', 'T')"_s);
        // These second addresses give customers 101 and 102 two each, four in all, which the
        // address list test counts. The one for 101 is under branch 002, so that a change of
        // address shows in both parts of its key.
        suite->Exec(u"INSERT INTO tt_end (filcli, codcli, codfil, numend, endere) VALUES "
                    u"('001', '   101', '002', 2, 'RUA A2'), ('001', '   102', '001', 2, 'AV B2')"_s);
    }
    static void TearDownTestSuite()
    {
        // The pointer is static and owned by hand: created once in SetUpTestSuite, freed here
        // after the last test.
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // the batch's balances: 3 in the main stock, 1 in sub-stock 2
        suite->Exec(u"DELETE FROM tt_slt WHERE seqlot = '      9301'; "
                    u"INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest) VALUES "
                    u"('001', 0, '001', '      9301', 3), ('001', 2, '001', '      9301', 1)"_s);
        // A new data module for each test keeps SQL texts, filters and pending updates from
        // leaking into the next one.
        dm = std::make_unique<TdmEfetivaEntregaFutura>();
        dm->UsaConexao(suite->Geral());
    }

    QString valor(const QString &sql) { return logistica::Valor(suite->Geral(), sql); }

    static DatabaseSuite *suite;
    logistica::Estacao estacao;
    ScriptedAnswerer respostas;
    // Declared last, so it is destroyed first, while the scripted answers still exist; the suite's
    // connection outlives it too.
    std::unique_ptr<TdmEfetivaEntregaFutura> dm;
};
DatabaseSuite *EntregaFuturaDados::suite = nullptr;

// A grid row held in memory with the fields the address and batch rules use.
class LinhaGrade {
public:
    // Defines the fields, creates the data set in memory and posts one row, so the rules can run
    // without a grid or a query behind them. Fields without a value below, the batch fields among
    // them, start as null.
    LinhaGrade()
    {
        for (const char *c : {"FILCLI", "CODCLI", "FILEND", "OLD_FILEND", "ENDERECO", "FILMAT", "CODMAT", "TIPENT",
                              "NUMLOT", "FLGPON", "FILLOT", "SEQLOT", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "VALEST",
                              "FILRES", "DESMUL", "IOR_CODFIL", "IOR_TIPPED", "IOR_NUMPED"})
            q.AddFieldDef(QString::fromLatin1(c), FieldType::String, 60);
        for (const char *c : {"NUMEND", "OLD_NUMEND", "CODCOR", "CODTAM", "CODMUL", "IOR_NUMITE"})
            q.AddFieldDef(QString::fromLatin1(c), FieldType::Integer);
        for (const char *c : {"LOT_QTDEST", "QTDITE"})
            q.AddFieldDef(QString::fromLatin1(c), FieldType::Float);
        q.CreateDataSet();
        q.Append();
        // The defaults describe an ordinary row: the address equals its OLD_ copy, so it counts as
        // unchanged, and the quantity 2 fits the balance 3 of the main stock. A test then alters
        // just the fields it is about.
        const QList<std::pair<QString, QVariant>> valores{
            {u"FILCLI"_s, u"001"_s},    {u"CODCLI"_s, u"   101"_s},  {u"FILEND"_s, u"001"_s},
            {u"NUMEND"_s, 1},           {u"OLD_FILEND"_s, u"001"_s}, {u"OLD_NUMEND"_s, 1},
            {u"ENDERECO"_s, u"RUA A"_s}, {u"FILMAT"_s, u"001"_s},    {u"CODMAT"_s, u"  301"_s},
            {u"CODCOR"_s, 1},           {u"CODTAM"_s, 11},           {u"TIPENT"_s, u"2"_s},
            {u"VALEST"_s, u"T"_s},      {u"FILRES"_s, u"001"_s},     {u"CODMUL"_s, 0},
            {u"QTDITE"_s, 2},           {u"IOR_CODFIL"_s, u"001"_s}, {u"IOR_TIPPED"_s, u"O"_s},
            {u"IOR_NUMPED"_s, u"00000001"_s}, {u"IOR_NUMITE"_s, 1}};
        for (const auto &[k, v] : valores)
            q.FieldByName(k).SetValue(v);
        q.Post();
    }
    // Null reads as "-", which keeps it apart from an empty string in the comparisons.
    QString operator()(const QString &campo) const
    {
        const Field &f = q.FieldByName(campo);
        return f.IsNull() ? u"-"_s : f.AsString();
    }
    // Leaves the row in edit mode without posting, so the rules find it as they would while a user
    // is typing.
    void Define(const QString &campo, const QVariant &v)
    {
        if (!q.Editing())
            q.Edit();
        q.FieldByName(campo).SetValue(v);
    }
    Query q;
};

// A batch lookup that records how it was called and answers as told.
struct LookupLote {
    QStringList chamadas;   // the number it was called with
    QString numlot;         // the number it returns (blank: nothing chosen)
    void liga(TEnderecoLoteEntregaFutura &regras)
    {
        // The lambda captures this, so the LookupLote must stay alive and in place while the rules
        // may still call it.
        regras.LocalizaLote = [this](QString &fillot, QString &seqlot, QString &, QString &codfor, QString &nomfor,
                                     QString &ultnom, QString &, QString &, QString &n, QString &, QString &,
                                     QString &flgpon) {
            // The number is recorded before it is overwritten, because the same parameter carries
            // the typed number in and the chosen one out.
            chamadas << u"[%1]"_s.arg(n);
            n = numlot;
            // With nothing chosen, the number comes back blank, the result is false and the other
            // parameters are left as they came.
            if (numlot.isEmpty())
                return false;
            fillot = u"001"_s;
            seqlot = u"      9301"_s;
            codfor = u"   205"_s;
            nomfor = u"TRANSPORTES"_s;
            ultnom = u"RAPIDO"_s;
            flgpon = u"F"_s;
            return true;
        };
    }
};

} // namespace

TEST_F(EntregaFuturaDados, TheSaleItemUpdateChangesExactlyOneRowAndNeverInsertsOrDeletes)
{
    Query &q = *dm->qrDinNotas;
    // The update needs the key of the sale item, so CODFIL, SEQUEN and NUMITE are read along with
    // the fields to change.
    q.SQL().SetText(u"SELECT CODFIL, SEQUEN, NUMITE, QTDFUT, SIGNAT, FILLOT, SEQLOT FROM TT_IVE "
                    u"WHERE SEQUEN = '        11' ORDER BY NUMITE"_s);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 4);
    q.First();
    q.Edit();
    q.FieldByName(u"QTDFUT"_s).SetValue(2);
    q.FieldByName(u"FILLOT"_s).SetValue(u"001"_s);
    q.FieldByName(u"SEQLOT"_s).SetValue(u"      9301"_s);
    q.Post();
    suite->Geral().ApplyUpdates({&q});
    // The filter on qtdfut picks out rows that received a future quantity; the one expected is
    // item 1, with its batch beside it.
    EXPECT_EQ(valor(u"SELECT numite || ':' || qtdfut || ':' || fillot || seqlot FROM tt_ive WHERE sequen = '        11' "
                    u"AND qtdfut IS NOT NULL"_s),
              u"1:2.0000:001      9301"_s);

    // the row gone since it was read: refused
    q.Next();
    // The change to item 2 is posted to the query first and the row is deleted behind its back, so
    // ApplyUpdates meets a key that no longer matches a row and must raise instead of passing in
    // silence.
    q.Edit();
    q.FieldByName(u"QTDFUT"_s).SetValue(1);
    q.Post();
    suite->Exec(u"DELETE FROM tt_ive WHERE sequen = '        11' AND numite = 2"_s);
    try {
        suite->Geral().ApplyUpdates({&q});
        ADD_FAILURE() << "aplicou";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Falha na atualização"_s);
    }
    // The refused change is still pending in the query. Without this call the next ApplyUpdates
    // would send it again and the exceptions expected below would prove nothing.
    q.CancelUpdates();

    // no insert and no delete through it
    const QString antes = valor(u"SELECT count(*) FROM tt_ive"_s);
    // The count in antes is taken after item 2 was deleted, so the final comparison covers just
    // the refused insert and the refused delete.
    q.Append();
    q.FieldByName(u"CODFIL"_s).SetValue(u"001"_s);
    q.FieldByName(u"SEQUEN"_s).SetValue(u"        11"_s);
    q.FieldByName(u"NUMITE"_s).SetValue(9);
    q.Post();
    EXPECT_THROW(suite->Geral().ApplyUpdates({&q}), Exception);
    q.CancelUpdates();
    q.First();
    q.Delete();
    EXPECT_THROW(suite->Geral().ApplyUpdates({&q}), Exception);
    q.CancelUpdates();
    EXPECT_EQ(valor(u"SELECT count(*) FROM tt_ive"_s), antes);
}

TEST_F(EntregaFuturaDados, ThePickingRowUpdateChangesExactlyOneRow)
{
    // The same contract as for the sale items, on two picking rows: 101 changes to C while 103
    // stays at A, then 103 is deleted on the server and its own update is refused.
    Query &q = *dm->qrDin_Ivo;
    q.SQL().SetText(u"SELECT FILVOL, SEQUEN, SIGNAT, FLGEST FROM TT_IVO WHERE SEQUEN IN ('       101', '       103') "
                    u"ORDER BY SEQUEN"_s);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    q.Edit();
    q.FieldByName(u"FLGEST"_s).SetValue(u"C"_s);
    q.Post();
    suite->Geral().ApplyUpdates({&q});
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT flgest FROM tt_ivo WHERE sequen IN ('       101', '       103') ORDER BY sequen"_s),
              (QStringList{u"C"_s, u"A"_s}));
    q.Next();
    q.Edit();
    q.FieldByName(u"FLGEST"_s).SetValue(u"C"_s);
    q.Post();
    suite->Exec(u"DELETE FROM tt_ivo WHERE sequen = '       103'"_s);
    try {
        suite->Geral().ApplyUpdates({&q});
        ADD_FAILURE() << "aplicou";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Falha na atualização"_s);
    }
    q.CancelUpdates();
}

TEST_F(EntregaFuturaDados, ThePartnerQueryReadsNameAndSurname)
{
    Query &q = *dm->Parceiro;
    q.ParamByName(u"FILCLI"_s).SetAsString(u"001"_s);
    q.ParamByName(u"CODCLI"_s).SetAsString(u"   102"_s);
    q.Open();
    // The surname holds an apostrophe, and the two fields must come back intact to be joined with
    // a blank.
    EXPECT_EQ(q.FieldByName(u"NOMCLI"_s).AsString() + u' ' + q.FieldByName(u"ULTNOM"_s).AsString(), u"JOAO D'AVILA"_s);
}

TEST_F(EntregaFuturaDados, TheAddressListShowsOnlyTheRowsCustomerWhileOpen)
{
    Query &end = *dm->qrDin_End;
    // The address text is read under the alias ENDERECO, and the query holds the addresses of all
    // customers. Narrowing it to the row's customer is left to the rules.
    end.SQL().SetText(u"SELECT FILCLI, CODCLI, CODFIL, NUMEND, ENDERE AS ENDERECO FROM TT_END ORDER BY CODCLI, NUMEND"_s);
    end.Open();
    ASSERT_EQ(end.RecordCount(), 4);
    LinhaGrade linha;
    TEnderecoLoteEntregaFutura regras(linha.q, end);
    // Opening the list filters the four addresses down to the two of customer 101, the one in the
    // row.
    regras.cb_EndBeforeDropDown();
    EXPECT_EQ(end.RecordCount(), 2);
    // The position in the address query is what counts as the choice: closing the list copies the
    // branch and number of the current address, 002 and 2, into the row and then removes the
    // filter.
    ASSERT_TRUE(end.Locate(u"NUMEND"_s, 2));
    regras.cb_EndCloseUp(u"RUA A2"_s);
    EXPECT_EQ(linha(u"FILEND"_s) + u'/' + linha(u"NUMEND"_s), u"002/2"_s);
    EXPECT_EQ(end.RecordCount(), 4);
    EXPECT_TRUE(end.Filter().isEmpty());

    // the list closed without a choice: the row keeps its address
    regras.cb_EndBeforeDropDown();
    // The cursor is moved to another address on purpose. The blank text means no choice, so that
    // address must not reach the row.
    end.First();
    regras.cb_EndCloseUp(u"  "_s);
    EXPECT_EQ(linha(u"FILEND"_s) + u'/' + linha(u"NUMEND"_s), u"002/2"_s);
    EXPECT_EQ(end.RecordCount(), 4);

    // the text erased: no address
    linha.Define(u"ENDERECO"_s, QString());
    // Erasing the text sets both parts of the address key to null, shown as "-/-".
    regras.EnderecoApagado();
    EXPECT_EQ(linha(u"FILEND"_s) + u'/' + linha(u"NUMEND"_s), u"-/-"_s);
}

TEST_F(EntregaFuturaDados, AChangedAddressIsWrittenIntoTheDavItemAndAnUnchangedOneIsNot)
{
    LinhaGrade linha;
    TEnderecoLoteEntregaFutura regras(linha.q, *dm->qrDin_End);
    // The stored item starts with the same address as the row, 001/1, so that a later 002/2 can
    // come just from the rules.
    suite->Exec(u"UPDATE tt_ior SET filend = '001', numend = 1 WHERE numped = '00000001' AND numite = 1"_s);
    const QString ior = u"SELECT coalesce(filend, '-') || '/' || coalesce(numend::text, '-') FROM tt_ior "
                        u"WHERE numped = '00000001' AND numite = 1"_s;
    // unchanged: no statement at all
    const quint64 antes = suite->Geral().RoundTrips();
    // The round trip counter proves that no statement went to the server, which a look at the
    // unchanged row could not show.
    regras.AlteraEnderecoEntrega(suite->Geral());
    EXPECT_EQ(suite->Geral().RoundTrips(), antes);
    linha.Define(u"FILEND"_s, u"002"_s);
    linha.Define(u"NUMEND"_s, 2);
    regras.AlteraEnderecoEntrega(suite->Geral());
    EXPECT_EQ(valor(ior), u"002/2"_s);
    // A blank branch and a null number are both stored as null, which the query turns into "-/-".
    linha.Define(u"FILEND"_s, u"   "_s);
    linha.Define(u"NUMEND"_s, QVariant());
    regras.AlteraEnderecoEntrega(suite->Geral());
    EXPECT_EQ(valor(ior), u"-/-"_s);

    // a failure is told and raised again
    suite->Exec(u"ALTER TABLE tt_ior ADD CONSTRAINT ck_teste_end CHECK (numend IS NULL OR numend < 5)"_s);
    linha.Define(u"FILEND"_s, u"001"_s);
    linha.Define(u"NUMEND"_s, 7);
    respostas.Clear();
    EXPECT_THROW(regras.AlteraEnderecoEntrega(suite->Geral()), EDatabaseError);
    // Dropped before the ASSERT below, which could leave the test early and keep the constraint
    // for the tests that follow.
    suite->Exec(u"ALTER TABLE tt_ior DROP CONSTRAINT ck_teste_end"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Erro ao alterar endereço de entrega!\r\n"_s));
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
}

TEST_F(EntregaFuturaDados, TheBatchChoiceFollowsTheRowAndTheEditor)
{
    LinhaGrade linha;
    TEnderecoLoteEntregaFutura regras(linha.q, *dm->qrDin_End);
    regras.ConexaoSaldo = &suite->Db();
    LookupLote lookup;
    lookup.liga(regras);
    QStringList ligacoes;
    // Records when the grid's change handler is switched off and on again. It must be off while
    // the rules write the number, and must come back afterwards.
    regras.LigaAlteracaoGrade = [&](bool ligado) { ligacoes << (ligado ? u"liga"_s : u"desliga"_s); };
    auto lote = [&] {
        return QStringList{linha(u"FILLOT"_s), linha(u"SEQLOT"_s), linha(u"NUMLOT"_s), linha(u"FLGPON"_s),
                           linha(u"LOT_CODFOR"_s), linha(u"LOT_NOMFOR"_s), linha(u"LOT_ULTNOM"_s),
                           linha(u"LOT_QTDEST"_s)}
            .join(u'|');
    };
    const QString escolhido = u"001|      9301|L-SOFA|F|   205|TRANSPORTES|RAPIDO|3"_s;
    const QString vazio = u"-|-|-|-|-|-|-|-"_s;

    // a typed number: the lookup gets it, the batch and its balance are set, the grid's handler
    // detached while the number is written
    linha.Define(u"NUMLOT"_s, u"L-SOFA"_s);
    lookup.numlot = u"L-SOFA"_s;
    // The argument tells the two ways in apart: false for a number typed in the cell, true for the
    // editor's button. The typed number is handed to the lookup, and the balance 3 comes from the
    // main stock, sub-stock 0.
    regras.db_NUMLOTCustomDlg(false);
    EXPECT_EQ(lookup.chamadas, QStringList{u"[L-SOFA]"_s});
    EXPECT_EQ(lote(), escolhido);
    EXPECT_EQ(ligacoes, (QStringList{u"desliga"_s, u"liga"_s}));
    EXPECT_TRUE(linha.q.FieldByName(u"LOT_CODFOR"_s).ReadOnly());
    EXPECT_TRUE(respostas.Texts().isEmpty());

    // the editor's button: the lookup opens without a number; nothing chosen clears the batch
    lookup.numlot.clear();
    regras.db_NUMLOTCustomDlg(true);
    // The row still held L-SOFA, yet the lookup got an empty number, so the button starts a fresh
    // search. Leaving it without a choice empties all the batch fields.
    EXPECT_EQ(lookup.chamadas.last(), u"[]"_s);
    EXPECT_EQ(lote(), vazio);

    // the number erased on a row with a batch clears it without the lookup; on a row without one
    // the lookup opens
    lookup.numlot = u"L-SOFA"_s;
    // Puts a batch back into the row, since erasing a number behaves differently with and without
    // one.
    regras.db_NUMLOTCustomDlg(true);
    ASSERT_EQ(lote(), escolhido);
    lookup.chamadas.clear();
    linha.Define(u"NUMLOT"_s, QString());
    regras.db_NUMLOTCustomDlg(false);
    EXPECT_TRUE(lookup.chamadas.isEmpty());
    EXPECT_EQ(lote(), vazio);
    lookup.numlot.clear();
    // The row has no batch any more, so the same call with the same empty number now opens the
    // lookup.
    regras.db_NUMLOTCustomDlg(false);
    EXPECT_EQ(lookup.chamadas, QStringList{u"[]"_s});

    // type "7" ignores the editor
    lookup.chamadas.clear();
    linha.Define(u"TIPENT"_s, u"7"_s);
    regras.db_NUMLOTCustomDlg(true);
    EXPECT_TRUE(lookup.chamadas.isEmpty());
}

TEST_F(EntregaFuturaDados, TheBatchBalanceIsCheckedWithItsQuestions)
{
    // A case gives the row's settings, the answer to a possible question and the outcome. The
    // batch holds 3 in the main stock and 1 in sub-stock 2, so a quantity of 5 is short in the
    // first and 2 is short in the second.
    struct Caso {
        const char *nome;
        QString valest, filres;
        int codmul;
        double qtdite;
        int resposta;            // to a question, when one is asked
        QString mensagem;        // the message shown ("" none)
        QString qtdest;          // LOT_QTDEST after ("-" none; the batch cleared when numlot is "-")
        QString numlot;
    } casos[] = {
        {"enough", u"T"_s, u"001"_s, 0, 2, mb::IDYES, QString(), u"3"_s, u"L-SOFA"_s},
        {"no stock validation", u"F"_s, u"001"_s, 0, 5, mb::IDYES, QString(), u"0"_s, u"L-SOFA"_s},
        {"no reserve branch", u"T"_s, u"   "_s, 0, 5, mb::IDYES,
         u"É necessário escolher a filial de reserva para realizar o cálculo do estoque."_s, u"0"_s, u"L-SOFA"_s},
        {"short, kept", u"T"_s, u"001"_s, 0, 5, mb::IDYES,
         u"Não existe estoque suficiente para esta quantidade neste lote. Continuar?"_s, u"3"_s, u"L-SOFA"_s},
        {"short, cleared", u"T"_s, u"001"_s, 0, 5, mb::IDNO,
         u"Não existe estoque suficiente para esta quantidade neste lote. Continuar?"_s, u"-"_s, u"-"_s},
        {"short in a sub-stock", u"T"_s, u"001"_s, 2, 2, mb::IDYES,
         u"Não existe estoque suficiente para esta quantidade neste lote em AVARIADOS. Continuar?"_s, u"1"_s, u"L-SOFA"_s},
    };
    for (const Caso &c : casos) {
        LinhaGrade linha;
        TEnderecoLoteEntregaFutura regras(linha.q, *dm->qrDin_End);
        regras.ConexaoSaldo = &suite->Db();
        LookupLote lookup;
        lookup.liga(regras);
        lookup.numlot = u"L-SOFA"_s;
        linha.Define(u"VALEST"_s, c.valest);
        linha.Define(u"FILRES"_s, c.filres);
        linha.Define(u"CODMUL"_s, c.codmul);
        linha.Define(u"DESMUL"_s, u"AVARIADOS"_s);
        linha.Define(u"QTDITE"_s, c.qtdite);
        respostas.Clear();
        // An answer is queued just for the messages that ask something; the warning about the
        // reserve branch has nothing to choose.
        if (c.mensagem.endsWith(u"Continuar?"_s))
            respostas.Queue(c.resposta);
        regras.db_NUMLOTCustomDlg(true);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem}) << c.nome;
        if (!c.mensagem.isEmpty())
            EXPECT_EQ(respostas.Shown().first().caption, c.mensagem.startsWith(u"É"_s) ? u"Aviso"_s : u"Confirmação"_s)
                << c.nome;
        EXPECT_EQ(linha(u"LOT_QTDEST"_s), c.qtdest) << c.nome;
        EXPECT_EQ(linha(u"NUMLOT"_s), c.numlot) << c.nome;
    }
}

TEST_F(EntregaFuturaDados, TheLoadViewerListsOneLoadsItems)
{
    // Links load 1 to sale 11, which is how the viewer reaches the items.
    suite->Exec(u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan) VALUES "
                u"('001', '         1', '001', '        11', '          ')"_s);
    // The form frees itself when closed, so it has no owner here. QPointer turns null at that
    // moment, which is what the last check looks at.
    QPointer<TfrmVisualizaRomaneio> tela = new TfrmVisualizaRomaneio;
    EXPECT_EQ(tela->windowTitle(), u"Visualiza Romaneio de Cargas"_s);
    tela->MostraCarga(u"001"_s, u"         1"_s, &suite->Geral());
    Query &q = *tela->qrRomaneio();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.FieldByName(u"SEQUEN"_s).AsString() + u' ' + q.FieldByName(u"REFPRO"_s).AsString() + u' ' +
                      q.FieldByName(u"QTDMOV"_s).AsString();
    // every item of the load's sale, by description: the tables before the sofa (their own order
    // left open)
    QStringList esperadas = logistica::Coluna(suite->Geral(), u"SELECT '         1 ' || gra.refpro || ' ' || ive.qtdmov "
                                                   u"FROM tt_ive ive JOIN tt_gra gra USING (filmat, codmat, codcor, codtam) "
                                                   u"WHERE ive.sequen = '        11'"_s);
    ASSERT_GE(linhas.size(), 3);
    // The last row is checked before the sorting below, which gives up the viewer's own order.
    EXPECT_EQ(linhas.last(), u"         1 SOF01 1.0000"_s);
    linhas.sort();
    esperadas.sort();
    EXPECT_EQ(linhas, esperadas);
    tela->show();
    SalvaTela(tela, u"ljfvirom"_s);
    // another load: only its own items (none here)
    tela->MostraCarga(u"001"_s, u"         3"_s, &suite->Geral());
    EXPECT_EQ(q.RecordCount(), 0);
    // "O&K" closes, and closing frees the form
    QTest::mouseClick(tela->findChild<QPushButton *>(u"btOk"_s), Qt::LeftButton);
    // Deferred deletes wait for an event loop, and the test runs none, so they are delivered by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
}

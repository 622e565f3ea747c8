// The error form against real server errors of fixture tables described in the dictionary.
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/widgets/dbcontrols.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

// One showing of the error form, recorded by the modal runner that SetUp installs. The form is
// already closed when a test reads it, so the texts are copied here.
struct Exibicao {
    QString texto;          // what the form showed first
    QString detalhe;        // after "Detalhe >>"
    QString volta;          // after "<< Volta"
    // The captions of the one toggle button: the first read before any click, the second while the
    // detail is showing.
    QString legendaDetalhe, legendaVolta;
};

// A failing statement goes through falha to TrataExcecao, and the outcome is seen in one of two
// places: exibidas when the translating form was shown, respostas when a plain message box was.
// Tests check both, since a message in the wrong place, or in both, is an error too. The database
// and its dictionary rows are shared by all the tests, while the form, the folder and the two
// records are new for each.
class MsgDBErrorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("msger"));
        // tt_arq gives a table its title and tt_lay gives a column its title, both found by the
        // table's code. The constraint names carry that code: pk_xpr leads to XPR and so to
        // "Produtos", and td_xfi is entered as DXFI, matching pk_dxfi. tt_xzz is left out of
        // tt_arq on purpose, for the case of an undescribed table. The rows inserted last are what
        // later statements collide with or refer to.
        suite->Exec(QStringLiteral(
            "CREATE TABLE tt_xpd (codfil char(3) NOT NULL, numped char(8) NOT NULL, CONSTRAINT pk_xpd PRIMARY KEY (codfil, numped));"
            "CREATE TABLE tt_xpr (codpro char(5) NOT NULL, descri varchar(40) NOT NULL, tippro char(1),"
            " CONSTRAINT pk_xpr PRIMARY KEY (codpro), CONSTRAINT ck_xpr_tippro CHECK (tippro IN ('A','B')),"
            " CONSTRAINT uq_xpr_descri UNIQUE (descri));"
            "CREATE TABLE tt_xip (codfil char(3) NOT NULL, numped char(8) NOT NULL, numite integer NOT NULL,"
            " CONSTRAINT pk_xip PRIMARY KEY (codfil, numped, numite),"
            " CONSTRAINT fk_xip_xpd FOREIGN KEY (codfil, numped) REFERENCES tt_xpd);"
            "CREATE TABLE td_xfi (codfil char(3) NOT NULL, nomfil varchar(40) NOT NULL, CONSTRAINT pk_dxfi PRIMARY KEY (codfil));"
            "CREATE TABLE tt_xzz (codxzz integer NOT NULL, CONSTRAINT pk_xzz PRIMARY KEY (codxzz));"
            "CREATE FUNCTION bloqueia_pedido() RETURNS void LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION 'Pedido bloqueado: sem saldo para o item'; END $$;"
            "INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('XPR','TT_XPR','Produtos'), ('XPD','TT_XPD','Pedidos'),"
            " ('XIP','TT_XIP','Itens do Pedido'), ('DXFI','TD_XFI','Filiais');"
            "INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres) VALUES ('XPR','DESCRI','Descrição','DESCRI'),"
            " ('XPR','TIPPRO','Tipo do Produto','TIPPRO'), ('DXFI','NOMFIL','Nome da Filial','NOMFIL');"
            "INSERT INTO tt_xpr VALUES ('    1','Caneta','A');"
            "INSERT INTO tt_xpd VALUES ('001','00000001');"
            "INSERT INTO tt_xzz VALUES (1);"));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Tests count entries in the error log, so each needs a folder of its own in which the log
        // starts empty.
        SetUserTemporaryFolder(pasta.path());
        DefineTipoBanco(1);
        form = std::make_unique<TfrmMsgDBError>();
        form->FormCreate();
        // Stands in for the user: reads the sentence, opens the detail, goes back and presses OK.
        // Nothing blocks, so TrataExcecao returns to the test with one more entry in exibidas.
        SetModalRunner([this](QDialog &d) {
            auto *f = qobject_cast<TfrmMsgDBError *>(&d);
            EXPECT_NE(f, nullptr);
            Exibicao e;
            e.texto = f->TextoExibido();
            // The same button opens the detail and returns from it, so its caption has to be read
            // between the clicks.
            auto *bt = f->findChild<QToolButton *>(QStringLiteral("btDetalhe"));
            e.legendaDetalhe = bt->text();
            bt->click();
            e.detalhe = f->TextoExibido();
            e.legendaVolta = bt->text();
            bt->click();
            e.volta = f->TextoExibido();
            exibidas << e;
            // OK is really clicked so that the value handed back is the one the form itself sets,
            // not one made up by the test.
            f->findChild<QToolButton *>(QStringLiteral("btOk"))->click();
            return f->result();
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is removed before the members it uses go away.
        SetModalRunner(nullptr);
        form.reset();
        SetUserTemporaryFolder(QString());
        // A failed ASSERT can leave a test in the middle of a transaction. The connection belongs
        // to the whole suite, so the transaction is ended here or the next test would start inside
        // it.
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    // Runs a statement that must fail on the server and hands its error to the form.
    void falha(const QString &sql)
    {
        // The query is declared outside the try block, so it still exists while the form handles
        // the error, as it would in a caller.
        Query q(&suite->Geral());
        q.SQL().Add(sql);
        try {
            q.ExecSQL();
            // FAIL returns from this helper and not from the test, so callers check the size of
            // exibidas or of the boxes before indexing them.
            FAIL() << "the statement did not fail: " << sql.toStdString();
        } catch (const EDatabaseError &e) {
            form->TrataExcecao(nullptr, e);
        }
    }

    QString log() const
    {
        // A log that cannot be opened reads as empty text, so a missing file shows up as a count
        // of 0 in the test.
        QFile f(ArquivoLogErro());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Tables and dictionary rows created by one test stay for those that follow, which is why each
    // test that needs its own tables uses names of its own.
    static DatabaseSuite *suite;
    QTemporaryDir pasta;
    // Collects the message boxes, as opposed to the error form; Shown() lists them in order with
    // text, caption and flags.
    ScriptedAnswerer respostas;
    std::unique_ptr<TfrmMsgDBError> form;
    // Filled by the runner from SetUp. A test that installs another runner leaves it empty.
    QList<Exibicao> exibidas;
};
DatabaseSuite *MsgDBErrorTest::suite = nullptr;

TEST_F(MsgDBErrorTest, ServerErrorsBecomeSentencesWithTheDictionaryNames)
{
    struct Caso {
        const char *sql;
        QString frase;
        const char *servidor;   // part of the server's own text
    };
    // One case for each kind of rule: primary key, foreign key, required column, check and unique.
    // The foreign key sentence gives two situations because the same constraint fails when a child
    // row lacks its parent and when a parent still in use is deleted. For required columns the
    // server text is searched for the column's name, as these tables give NOT NULL no constraint
    // name. In the fifth case the code '    4' is free and only the description 'Caneta' is taken,
    // so the unique rule is the one broken.
    const Caso casos[] = {
        {"INSERT INTO tt_xpr VALUES ('    1','Lápis','A')",
         QStringLiteral("Em \"Produtos\", já existe um item com este código. Defina um código exclusivo e tente novamente."),
         "pk_xpr"},
        {"INSERT INTO tt_xip VALUES ('001','00000009',1)",
         QStringLiteral("Ocorreu uma das situações abaixo:\n"
                        "1) Em \"Itens do Pedido\", tentou-se gravar um código que precisar existir em \"Pedidos\"."
                        " Entre com um código existente e tente mais uma vez.\n"
                        "2) Antes de eliminar um código em \"Pedidos\", é preciso eliminá-lo em \"Itens do Pedido\"."),
         "fk_xip_xpd"},
        {"INSERT INTO tt_xpr VALUES ('    2',NULL,'A')",
         QStringLiteral("Em \"Produtos\", faltou definir um valor para \"Descrição\". Informe qual o valor e tente outra vez."),
         "descri"},
        {"INSERT INTO tt_xpr VALUES ('    3','Borracha','Z')",
         QStringLiteral("Em \"Produtos\", tentou-se gravar um valor em \"Tipo do Produto\" que não é válido."
                        " Verifique os valores permitidos e tente novamente."),
         "ck_xpr_tippro"},
        {"INSERT INTO tt_xpr VALUES ('    4','Caneta','B')",
         QStringLiteral("Em \"Produtos\", tentou-se gravar um valor em \"Descrição\" que já é utilizado."), "uq_xpr_descri"},
        {"INSERT INTO td_xfi VALUES ('001',NULL)",
         QStringLiteral("Em \"Filiais\", faltou definir um valor para \"Nome da Filial\". Informe qual o valor e tente outra vez."),
         "nomfil"},
        // A table the dictionary does not know is named by its code.
        {"INSERT INTO tt_xzz VALUES (1)",
         QStringLiteral("Em \"XZZ\", já existe um item com este código. Defina um código exclusivo e tente novamente."), "pk_xzz"},
        // Raised by the database's own code: its text as it is.
        {"SELECT bloqueia_pedido()", QStringLiteral("Pedido bloqueado: sem saldo para o item"), "Pedido bloqueado"},
    };
    for (const Caso &c : casos) {
        // Both records are emptied so that the counts below speak of this statement alone.
        exibidas.clear();
        respostas.Clear();
        // The statements hold accented letters, as in 'Lápis', so they are read as UTF-8.
        falha(QString::fromUtf8(c.sql));
        // Fatal, because the checks after it index the first entry.
        ASSERT_EQ(exibidas.size(), 1) << c.sql;
        EXPECT_EQ(exibidas[0].texto, c.frase) << c.sql;
        // The detail must hold the server's own wording, which names the constraint or column that
        // the sentence leaves out.
        EXPECT_TRUE(exibidas[0].detalhe.contains(QLatin1String(c.servidor))) << exibidas[0].detalhe.toStdString();
        EXPECT_EQ(exibidas[0].volta, c.frase);
        EXPECT_EQ(exibidas[0].legendaDetalhe, QStringLiteral("Detalhe >>"));
        EXPECT_EQ(exibidas[0].legendaVolta, QStringLiteral("<< Volta"));
        EXPECT_TRUE(respostas.Shown().isEmpty()) << "no error box besides the form";
        // The translation is kept with CR LF line ends while the form shows plain LF. The foreign
        // key sentence has two line breaks and is the case where the difference shows.
        EXPECT_EQ(form->TextoTraduzido(), QString(c.frase).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    }
    // Every error reached the message log, with the server's own text.
    const QString registro = log();
    // The log is read once after the loop: eight statements failed, so eight entries are expected,
    // including the one raised by the database's own function.
    EXPECT_EQ(registro.count(QStringLiteral("-ERRO-Aviso de Erro Geral")), int(std::size(casos)));
    EXPECT_TRUE(registro.contains(QStringLiteral("duplicate key value violates unique constraint \"pk_xpr\"")));
    EXPECT_TRUE(registro.contains(QStringLiteral("Pedido bloqueado")));
}

// Constraints of any other name (the server's own names, unique indexes, a serial key) are
// told in Portuguese too, found in the catalogue: the table by the dictionary's title, else by
// its own name, and the columns likewise.
TEST_F(MsgDBErrorTest, ConstraintsOfAnyNameAreToldFromTheCatalogue)
{
    // The unnamed constraints get PostgreSQL's generated names, such as tt_xiv_qtdcon_check and
    // tt_xiv_codpro_fkey, which do not follow the pk_xpr pattern. The tables cover the degrees of
    // dictionary knowledge: tt_xiv is fully described for the columns tested, tt_xnn has a title
    // for one of its two required columns, tt_xsd and loja_nota have no entry, and
    // loja_extra.tt_xext sits in another schema.
    suite->Exec(QStringLiteral(
        "CREATE TABLE tt_xiv (sequen serial PRIMARY KEY, filvol char(3) NOT NULL,"
        " qtdcon numeric(12,4) CHECK (qtdcon >= 0), codpro char(5) REFERENCES tt_xpr (codpro), refite varchar(20));"
        "CREATE UNIQUE INDEX ux_xiv_refite ON tt_xiv (refite);"
        "CREATE TABLE tt_xsd (numero serial PRIMARY KEY, nota varchar(10) CHECK (nota <> 'X'));"
        "INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('XIV','TT_XIV','Itens de Entrega');"
        "INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres) VALUES ('XIV','QTDCON','Quantidade Separada','QTDCON'),"
        " ('XIV','REFITE','Referência do Item','REFITE');"
        "INSERT INTO tt_xiv (filvol, qtdcon, refite) VALUES ('001', 1, 'A1');"
        "INSERT INTO tt_xsd (nota) VALUES ('um');"
        "CREATE TABLE loja_nota (numero integer, texto varchar(10) NOT NULL);"
        "CREATE SCHEMA loja_extra;"
        "CREATE TABLE loja_extra.tt_xext (codigo integer CHECK (codigo > 0));"
        "CREATE TABLE tt_xnn (codigo integer, obrigatorio varchar(10) NOT NULL, titulado varchar(10) NOT NULL);"
        "INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('XNN','TT_XNN','Notas');"
        "INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres) VALUES ('XNN','TITULADO','Título','TITULADO')"));
    struct Caso {
        const char *sql;
        QString frase;
        const char *servidor;
    };
    // Each statement breaks just one rule. The row 'um' took numero 1 from the serial, so
    // inserting 1 again hits the primary key. Leaving refite out stores NULL, which a unique index
    // does not count as a duplicate, so the third case fails on codpro alone. Titles from the
    // dictionary appear in quotation marks, while raw names appear in capitals without them.
    const Caso casos[] = {
        {"INSERT INTO tt_xiv (filvol, qtdcon) VALUES ('001', -1)",
         QStringLiteral("Em \"Itens de Entrega\", tentou-se gravar um valor em \"Quantidade Separada\" que não é válido."
                        " Verifique os valores permitidos e tente novamente."),
         "tt_xiv_qtdcon_check"},
        {"INSERT INTO tt_xiv (filvol, qtdcon, refite) VALUES ('001', 2, 'A1')",
         QStringLiteral("Em \"Itens de Entrega\", tentou-se gravar um valor em \"Referência do Item\" que já é utilizado."),
         "ux_xiv_refite"},
        {"INSERT INTO tt_xiv (filvol, qtdcon, codpro) VALUES ('001', 1, '    9')",
         QStringLiteral("Ocorreu uma das situações abaixo:\n"
                        "1) Em \"Itens de Entrega\", tentou-se gravar um código que precisar existir em \"Produtos\"."
                        " Entre com um código existente e tente mais uma vez.\n"
                        "2) Antes de eliminar um código em \"Produtos\", é preciso eliminá-lo em \"Itens de Entrega\"."),
         "tt_xiv_codpro_fkey"},
        // a table the dictionary does not describe: its own name
        {"INSERT INTO tt_xsd (numero, nota) VALUES (1, 'dois')",
         QStringLiteral("Na tabela TT_XSD, já existe um item com este código. Defina um código exclusivo e tente novamente."),
         "tt_xsd_pkey"},
        {"INSERT INTO tt_xsd (nota) VALUES ('X')",
         QStringLiteral("Na tabela TT_XSD, tentou-se gravar um valor em NOTA que não é válido."
                        " Verifique os valores permitidos e tente novamente."),
         "tt_xsd_nota_check"},
        // a required column of a table of no family of the dictionary's, and of a table it
        // describes but not the column
        {"INSERT INTO loja_nota (numero) VALUES (1)",
         QStringLiteral("Na tabela LOJA_NOTA, faltou definir um valor para TEXTO. Informe qual o valor e tente outra vez."),
         "not-null"},
        {"INSERT INTO tt_xnn (codigo, titulado) VALUES (1, 'a')",
         QStringLiteral("Em \"Notas\", faltou definir um valor para OBRIGATORIO. Informe qual o valor e tente outra vez."),
         "obrigatorio"},
        {"INSERT INTO tt_xnn (codigo, obrigatorio) VALUES (1, 'a')",
         QStringLiteral("Em \"Notas\", faltou definir um valor para \"Título\". Informe qual o valor e tente outra vez."),
         "titulado"},
        // a rule the catalogue does not show this session (a table of another schema)
        {"INSERT INTO loja_extra.tt_xext VALUES (-1)",
         QStringLiteral("Na tabela TT_XEXT, o banco de dados recusou a gravação por uma regra de integridade dos dados."
                        " Verifique os valores informados e tente novamente."),
         "tt_xext_codigo_check"},
    };
    for (const Caso &c : casos) {
        exibidas.clear();
        respostas.Clear();
        falha(QString::fromUtf8(c.sql));
        // When the form did not appear, the error most likely went to a message box, so the texts
        // of the boxes are added to the failure report.
        ASSERT_EQ(exibidas.size(), 1) << c.sql << " " << respostas.Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(exibidas[0].texto, c.frase) << c.sql;
        EXPECT_TRUE(exibidas[0].detalhe.contains(QLatin1String(c.servidor))) << exibidas[0].detalhe.toStdString();
        EXPECT_TRUE(respostas.Shown().isEmpty()) << c.sql;
    }
    // the form as the user sees the last one
    form->FormActivate();
    // show() returns at once, unlike the modal path, so the picture can be taken while the window
    // is up. The form still holds the error of the last case.
    form->show();
    SalvaTela(form.get(), QStringLiteral("erro_banco_catalogo"));
    form->hide();
}

// A value its column cannot hold: written by an update object, the table and the column are
// named; by a plain statement, the sentence says what happened without them.
TEST_F(MsgDBErrorTest, AValueTooLongOrTooLargeForItsColumnIsToldNamingTheField)
{
    // The limits quoted in the sentences come from these types: varchar(10) gives "até 10", and
    // numeric(6,2) leaves 6-2=4 digits before the comma. The date type is qualified so that the
    // server's own type is used whatever else the search path may hold under that name.
    suite->Exec(QStringLiteral(
        "CREATE TABLE tt_xvn (codxvn integer PRIMARY KEY, descri varchar(10), valor numeric(6,2), datval pg_catalog.date);"
        "INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('XVN','TT_XVN','Valores');"
        "INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres) VALUES ('XVN','DESCRI','Descrição Curta','DESCRI'),"
        " ('XVN','VALOR','Valor Unitário','VALOR'), ('XVN','DATVAL','Validade','DATVAL');"
        "INSERT INTO tt_xvn VALUES (1, 'curta', 1, NULL)"));
    struct Caso {
        const char *campo;
        QString valor;
        QString frase;
        const char *servidor;
    };
    // The long text has 21 characters against a limit of 10, and 12345.5 has five digits before
    // the point where four fit. The two dates fail differently on the server: 'ontem' cannot be
    // read as a date at all, while 31/02/2024 has the shape of one but no such day exists. Both
    // get the same sentence.
    const Caso casos[] = {
        {"DESCRI", QStringLiteral("texto comprido demais"),
         QStringLiteral("Em \"Valores\", o valor informado em \"Descrição Curta\" tem mais caracteres do que o campo aceita"
                        " (até 10). Diminua o texto e tente outra vez."),
         "value too long"},
        {"VALOR", QStringLiteral("12345.5"),
         QStringLiteral("Em \"Valores\", o valor informado em \"Valor Unitário\" é maior do que o campo aceita"
                        " (até 4 dígitos antes da vírgula). Informe um valor menor e tente outra vez."),
         "numeric field overflow"},
        // a text the server cannot read as the column's type (a row written by code that never
        // read it as a number or a date): 22P02, 22007, 22008
        {"VALOR", QStringLiteral("abc"),
         QStringLiteral("Em \"Valores\", o valor \"abc\" informado em \"Valor Unitário\" não é um número válido. Informe o "
                        "número com a vírgula antes dos decimais e tente outra vez."),
         "invalid input syntax for type numeric"},
        {"DATVAL", QStringLiteral("ontem"),
         QStringLiteral("Em \"Valores\", o valor \"ontem\" informado em \"Validade\" não é uma data válida. Informe a data "
                        "como dd/mm/aaaa e tente outra vez."),
         "invalid input syntax for type date"},
        {"DATVAL", QStringLiteral("31/02/2024"),
         QStringLiteral("Em \"Valores\", o valor \"31/02/2024\" informado em \"Validade\" não é uma data válida. Informe a "
                        "data como dd/mm/aaaa e tente outra vez."),
         "out of range"},
    };
    for (const Caso &c : casos) {
        exibidas.clear();
        // Query and update object are new for each case, because a failed apply leaves its row
        // pending. The stored row never changes, since every one of these updates is refused. The
        // update object is declared first so that it outlives the query pointing to it.
        TLOJARAUpdateSQL upd;
        // The date travels as text and is cast in the statement, so it is the server that refuses
        // it and not the client. OLD_CODXVN is the key as it was read.
        upd.SetModifySQL({QStringLiteral("UPDATE TT_XVN SET DESCRI = :DESCRI, VALOR = :VALOR, DATVAL = :DATVAL::text::pg_catalog.date"
                                         " WHERE CODXVN = :OLD_CODXVN")});
        Query valores(&suite->Geral());
        // Reading datval as text makes its field a text field, which accepts a value such as
        // 'ontem' that a date field could not hold.
        valores.SQL().Add(QStringLiteral("SELECT codxvn, descri, valor, CAST(datval AS TEXT) AS datval FROM tt_xvn"));
        // With cached updates, Post only keeps the change in memory. The UPDATE reaches the server
        // in ApplyUpdates, and that is where the error is expected.
        valores.SetCachedUpdates(true);
        valores.SetUpdateObject(&upd);
        form->LigaDataSet(valores, true);
        valores.Open();
        valores.Edit();
        valores.FieldByName(QString::fromLatin1(c.campo)).SetAsString(c.valor);
        valores.Post();
        // By the time EAbort arrives the form has already told the user. The exception only stops
        // the caller, without a second message.
        EXPECT_THROW(suite->Geral().ApplyUpdates({&valores}), EAbort) << c.campo;
        ASSERT_EQ(exibidas.size(), 1) << c.campo;
        EXPECT_EQ(exibidas[0].texto, c.frase) << c.campo;
        EXPECT_TRUE(exibidas[0].detalhe.contains(QLatin1String(c.servidor))) << exibidas[0].detalhe.toStdString();
    }
    exibidas.clear();
    // For an overlong text the server reports the type and its length but neither table nor
    // column. Without an update object to supply them, the sentence can give the limit of 10 and
    // nothing more.
    falha(QStringLiteral("INSERT INTO tt_xvn VALUES (2, 'texto comprido demais', 1)"));
    ASSERT_EQ(exibidas.size(), 1);
    EXPECT_EQ(exibidas[0].texto, QStringLiteral("O valor informado tem mais caracteres do que o campo aceita (até 10)."
                                                 " Diminua o texto e tente outra vez."));
    // The boxes are not cleared anywhere in this test, so this covers the loop as well as the
    // plain statement.
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(MsgDBErrorTest, ErrorInsideATransactionIsStillTranslated)
{
    // After an error PostgreSQL refuses further commands in the transaction until it is rolled
    // back. The title "Produtos" must be found even so, before the rollback below.
    suite->Geral().StartTransaction();
    falha(QStringLiteral("INSERT INTO tt_xpr VALUES ('    1','Outro','A')"));
    ASSERT_EQ(exibidas.size(), 1);
    EXPECT_TRUE(exibidas[0].texto.startsWith(QStringLiteral("Em \"Produtos\", já existe")));
    suite->Geral().Rollback();
}

// Two stations that each hold a row the other waits for (the server ends one of them as a
// deadlock), and a row another station holds that is not free at once or within the lock
// wait: the same Portuguese sentence, the server's text behind "Detalhe >>".
TEST_F(MsgDBErrorTest, ARowAnotherStationHoldsIsToldInPortuguese)
{
    const QString frase = QStringLiteral(
        "Não foi possível concluir a operação: outra estação está gravando os mesmos dados; tente novamente.");
    // Two rows are needed for a deadlock. Row 1 comes from the suite's set-up, and the conflict
    // clause lets this run even if row 2 is already there.
    suite->Exec(QStringLiteral("INSERT INTO tt_xzz VALUES (2) ON CONFLICT DO NOTHING"));

    // the deadlock: the other station holds 2 and waits for 1, which this one holds and then
    // asks for 2; whichever session the server ends, its error goes to the form
    {
        // The server chooses which session to end, so either side may receive the error. This one
        // holds what this station caught, and the other station's arrives through daOutra.
        std::optional<EDatabaseError> erro;
        // Signals that the other station has locked row 2, and carries its server process id so
        // that its waiting can be watched.
        std::promise<int> segurando;
        std::promise<std::optional<EDatabaseError>> daOutra;
        suite->Geral().StartTransaction();
        suite->Geral().ExecuteDirect(QStringLiteral("SELECT 1 FROM tt_xzz WHERE codxzz = 1 FOR UPDATE"));
        // The database name is copied before the thread starts. The rest is captured by reference,
        // which holds because the thread is joined before these locals go out of scope.
        std::thread outra([&, banco = suite->Name()] {
            std::optional<EDatabaseError> r;
            // Row locks conflict between sessions, so the other station needs a connection of its
            // own, opened and used within its thread.
            Connection c(QStringLiteral("OutraEstacaoImpasse"));
            c.Open(testdb::params(banco));
            c.StartTransaction();
            c.ExecuteDirect(QStringLiteral("SELECT 1 FROM tt_xzz WHERE codxzz = 2 FOR UPDATE"));
            // Sent only after row 2 is locked. Sent earlier, this station could take row 2 first
            // and no deadlock would form.
            segurando.set_value(c.BackendPid());
            try {
                // Blocks here, as row 1 is held by the main thread, until the server ends one of
                // the sessions or that lock is released.
                c.ExecuteDirect(QStringLiteral("SELECT 1 FROM tt_xzz WHERE codxzz = 1 FOR UPDATE"));
            } catch (const EDatabaseError &e) {
                r = e;
            }
            // The transaction ends before the result is handed over, so this station holds no more
            // row locks when the main thread goes on.
            c.Rollback();
            daOutra.set_value(r);
        });
        // Waits until row 2 is held by the other station.
        const int pid = segurando.get_future().get();
        // this station asks for 2 once the other waits for 1
        Query espera(&suite->Db());
        // A lock request not yet granted to that process means the other station is now waiting
        // for row 1. The question goes through Db() and not Geral(), whose transaction holds that
        // row.
        espera.SQL().SetText(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = CAST(:p AS INTEGER)"));
        espera.ParamByName(QStringLiteral("p")).SetValue(pid);
        // Reopening runs the count again; it stays 0 until the other station is blocked. Waiting
        // for that makes the request below the one that closes the circle, so the order is the
        // same on each run.
        do {
            espera.Close();
            espera.Open();
        } while (espera.Fields(0).AsInteger() == 0);
        try {
            // Each session now waits for the other. PostgreSQL notices after its deadlock timeout
            // and ends one of them with an error, which lets the other proceed.
            suite->Geral().ExecuteDirect(QStringLiteral("SELECT 1 FROM tt_xzz WHERE codxzz = 2 FOR UPDATE"));
        } catch (const EDatabaseError &e) {
            erro = e;
        }
        // Frees what this station holds before waiting for the other's result, so that wait cannot
        // hang on a lock kept here.
        suite->Geral().Rollback();
        const std::optional<EDatabaseError> outroErro = daOutra.get_future().get();
        // Joined before the fatal checks below: leaving the block with the thread still joinable
        // would terminate the whole program.
        outra.join();
        // No error here means this station got its row, so the one ended was the other.
        if (!erro)
            erro = outroErro;
        ASSERT_TRUE(erro.has_value());
        // 40P01 is PostgreSQL's code for a detected deadlock. The check makes sure that the
        // sentence is tested against that error and not some other failure.
        EXPECT_EQ(erro->SqlState(), QStringLiteral("40P01"));
        form->TrataExcecao(nullptr, *erro);
        ASSERT_EQ(exibidas.size(), 1);
        EXPECT_EQ(exibidas[0].texto, frase);
        EXPECT_TRUE(exibidas[0].detalhe.contains(QStringLiteral("deadlock"))) << exibidas[0].detalhe.toStdString();
        // the form as the user sees it
        form->FormActivate();
        form->show();
        SalvaTela(form.get(), QStringLiteral("erro_banco_outra_estacao"));
        form->hide();
    }

    // a row held by another station: not free at once, or not within the lock wait
    const struct {
        // A label for the trace, telling which of the two ways failed.
        const char *como;
        // NOWAIT gives up at once, while the second waits 50 ms before giving up. PostgreSQL
        // reports both as 55P03, lock not available.
        const char *sql;
    } casos[] = {
        {"NOWAIT", "SELECT 1 FROM tt_xzz WHERE codxzz = 1 FOR UPDATE NOWAIT"},
        {"lock wait", "SET lock_timeout = 50; SELECT 1 FROM tt_xzz WHERE codxzz = 1 FOR UPDATE"},
    };
    // Holds row 1 during both cases. No thread is needed this time, since this connection never
    // waits for anything.
    Connection outra(QStringLiteral("OutraEstacaoSegura"));
    outra.Open(testdb::params(suite->Name()));
    outra.StartTransaction();
    outra.ExecuteDirect(QStringLiteral("SELECT 1 FROM tt_xzz WHERE codxzz = 1 FOR UPDATE"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.como);
        exibidas.clear();
        respostas.Clear();
        // The explicit transaction also contains the SET of the second case: rolling back restores
        // the previous lock_timeout, so the short wait does not stay on the shared connection.
        suite->Geral().StartTransaction();
        try {
            suite->Geral().ExecuteDirect(QString::fromLatin1(c.sql));
            // Not fatal, so the rollback after the try block still runs if the row turns out to be
            // free.
            ADD_FAILURE() << "the row was free";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.SqlState(), QStringLiteral("55P03"));
            form->TrataExcecao(nullptr, e);
        }
        suite->Geral().Rollback();
        ASSERT_EQ(exibidas.size(), 1);
        EXPECT_EQ(exibidas[0].texto, frase);
        EXPECT_TRUE(respostas.Shown().isEmpty());
    }
    outra.Rollback();
}

TEST_F(MsgDBErrorTest, CachedUpdateErrorIsShownOnceAndStopsTheApply)
{
    // Declared before the query that points to it, so it is destroyed after it.
    TLOJARAUpdateSQL upd;
    upd.SetInsertSQL({QStringLiteral("INSERT INTO tt_xip (codfil, numped, numite) VALUES (:CODFIL, :NUMPED, :NUMITE)")});
    Query itens(&suite->Geral());
    itens.SQL().Add(QStringLiteral("SELECT codfil, numped, numite FROM tt_xip"));
    itens.SetCachedUpdates(true);
    itens.SetUpdateObject(&upd);
    form->LigaDataSet(itens, true);
    itens.Open();
    itens.Insert();
    itens.FieldByName(QStringLiteral("codfil")).SetAsString(QStringLiteral("001"));
    // The set-up has order 001/00000001 only, so 00000077 has no parent row and the insert breaks
    // fk_xip_xpd.
    itens.FieldByName(QStringLiteral("numped")).SetAsString(QStringLiteral("00000077"));
    itens.FieldByName(QStringLiteral("numite")).SetAsInteger(1);
    // Nothing is sent yet: the new row waits in the cache, and the error comes from ApplyUpdates.
    itens.Post();
    EXPECT_THROW(suite->Geral().ApplyUpdates({&itens}), EAbort);
    ASSERT_EQ(exibidas.size(), 1);
    EXPECT_TRUE(exibidas[0].texto.contains(QStringLiteral("precisar existir em \"Pedidos\"")));
    // The failed apply must not leave a transaction open on the shared connection.
    EXPECT_FALSE(suite->Geral().InTransaction());
    // The refused row stays pending, so what was entered is not lost and can be corrected and
    // applied again.
    EXPECT_TRUE(itens.UpdatesPending());
}

TEST_F(MsgDBErrorTest, OtherServerErrorsAreShownUntranslated)
{
    // The column's name begins like a constraint name, yet no constraint was broken. The form must
    // not take it for a primary key error.
    falha(QStringLiteral("SELECT pk_codigo FROM tt_xzz"));
    falha(QStringLiteral("SELECT 1/0"));
    // Neither error has a translation, so both go to plain boxes with the server's text, in the
    // order they were raised.
    EXPECT_TRUE(exibidas.isEmpty());
    ASSERT_EQ(respostas.Shown().size(), 2);
    EXPECT_EQ(respostas.Shown()[0].text, QStringLiteral("column \"pk_codigo\" does not exist"));
    EXPECT_EQ(respostas.Shown()[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(respostas.Shown()[1].text, QStringLiteral("division by zero"));
}

TEST_F(MsgDBErrorTest, PostErrorOfARoutedDatasetStopsWithoutASecondMessage)
{
    TLOJARAUpdateSQL upd;
    // Without cached updates, Post itself runs this UPDATE, so the check constraint fails inside
    // Post. 'Q' is outside the permitted 'A' and 'B'.
    upd.SetModifySQL({QStringLiteral("UPDATE tt_xpr SET tippro = :TIPPRO WHERE codpro = :OLD_CODPRO")});
    Query produtos(&suite->Geral());
    produtos.SQL().Add(QStringLiteral("SELECT codpro, descri, tippro FROM tt_xpr"));
    produtos.SetUpdateObject(&upd);
    form->LigaDataSet(produtos, true);
    produtos.Open();
    produtos.Edit();
    produtos.FieldByName(QStringLiteral("tippro")).SetAsString(QStringLiteral("Q"));
    // The form has spoken by now, so EAbort comes out of Post and no further box may appear.
    EXPECT_THROW(produtos.Post(), EAbort);
    ASSERT_EQ(exibidas.size(), 1);
    EXPECT_TRUE(exibidas[0].texto.contains(QStringLiteral("\"Tipo do Produto\" que não é válido")));
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(MsgDBErrorTest, UnreadableDictionaryShowsTheServerTextOnce)
{
    // With the table of titles out of reach, the lookup made while translating fails as well. The
    // user should then see the original error, not the one from the lookup.
    suite->Exec(QStringLiteral("ALTER TABLE tt_arq RENAME TO tt_arq_fora"));
    falha(QStringLiteral("INSERT INTO tt_xpr VALUES ('    1','Outro','A')"));
    // Put back before any check, because a fatal one would return early and leave the dictionary
    // broken for the tests that follow.
    suite->Exec(QStringLiteral("ALTER TABLE tt_arq_fora RENAME TO tt_arq"));
    EXPECT_TRUE(exibidas.isEmpty());
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONERROR | mb::OK);
    EXPECT_TRUE(respostas.Shown()[0].text.startsWith(QStringLiteral("duplicate key value violates unique constraint \"pk_xpr\"")));
    // The failed lookup must not add a second entry under this heading.
    EXPECT_EQ(log().count(QStringLiteral("-ERRO-Aviso de Erro Geral")), 1);
}

TEST_F(MsgDBErrorTest, AnErrorRaisedWhileShowingOneIsShownPlainly)
{
    // The form's own window raises while it shows a translation: the second error is shown
    // as it is and the handler does not start over.
    SetModalRunner([this](QDialog &) {
        // This runs while the first TrataExcecao is still on the stack. The error is one the form
        // could translate, so without a guard against re-entry it would open the form again, run
        // this same code again and never end.
        form->TrataExcecao(nullptr, EDatabaseError(QStringLiteral("duplicate key value violates unique constraint \"pk_xpd\""),
                                                   QStringLiteral("23505")));
        return int(QDialog::Accepted);
    });
    falha(QStringLiteral("INSERT INTO tt_xpr VALUES ('    1','Outro','A')"));
    // A single box: the second error. The first one went to the form, whose runner here records
    // nothing.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(respostas.Shown()[0].text, QStringLiteral("duplicate key value violates unique constraint \"pk_xpd\""));
}

TEST_F(MsgDBErrorTest, PlatformAndOtherErrorsGoToErrorBoxes)
{
    // This error carries no SQLSTATE: it stands for one raised by the data layer and not by the
    // server. Its English range text is turned into Portuguese, but shown in a box and not in the
    // form.
    form->TrataExcecao(nullptr, EDatabaseError(QStringLiteral("'12' is not a valid value for field 'QTDITE'. The allowed range is 1 to 9.")));
    form->TrataExcecao(nullptr, EConvertError(QStringLiteral("'x' não é um número válido")));
    // EAbort means a silent stop, so three calls give two boxes.
    form->TrataExcecao(nullptr, EAbort());
    ASSERT_EQ(respostas.Shown().size(), 2);
    EXPECT_EQ(respostas.Shown()[0].caption, QStringLiteral("Erro!"));
    EXPECT_EQ(respostas.Shown()[0].text,
              QStringLiteral("'12' não é um valor válido para o campo 'QTDITE'. O intervalo válido é de 1 até 9."));
    EXPECT_EQ(respostas.Shown()[1].caption, QStringLiteral("Erro"));
    EXPECT_EQ(respostas.Shown()[1].text, QStringLiteral("'x' não é um número válido"));
    EXPECT_TRUE(exibidas.isEmpty());
}

TEST_F(MsgDBErrorTest, AValueBeyondTheColumnIsShownInPortugueseAndNotSaved)
{
    // An amount typed into a bound edit beyond its numeric(12,2) column: the field refuses
    // it at once, the form shows the refusal in Portuguese, the field keeps the value it had
    // before the typing, and the save writes what the row holds.
    suite->Exec(QStringLiteral("CREATE TABLE tt_xvl (codxvl integer PRIMARY KEY, valor numeric(12,2));"
                               "INSERT INTO tt_xvl VALUES (1, 10.00)"));
    // Outlives the query that points to it, by order of declaration.
    TLOJARAUpdateSQL upd;
    upd.SetModifySQL({QStringLiteral("UPDATE tt_xvl SET valor = :VALOR WHERE codxvl = :OLD_CODXVL")});
    Query valores(&suite->Geral());
    valores.SQL().Add(QStringLiteral("SELECT codxvl, valor FROM tt_xvl"));
    valores.SetUpdateObject(&upd);
    form->LigaDataSet(valores, true);
    valores.Open();
    // A size of 12 with 2 decimals leaves 10 digits before the comma, which gives the limit of
    // 9999999999,99 quoted in the message.
    FormataCampoNumerico(&valores.FieldByName(QStringLiteral("VALOR")), 12, 2, true, 4);
    DBEdit edit;
    edit.SetDataField(&valores, QStringLiteral("VALOR"));
    // Selecting the text makes the first key replace the 10.00 shown instead of adding to it.
    edit.selectAll();
    QTest::keyClicks(&edit, "12345678901");   // the eleventh digit is one too many
    // The refusal comes while typing, before any Post, and as a box and not the form, since the
    // server was never asked.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].caption, QStringLiteral("Erro!"));
    EXPECT_EQ(respostas.Shown()[0].text,
              QStringLiteral("12345678901 não é um valor válido para o campo \"valor\". "
                             "O intervalo válido é de -9999999999,99 até 9999999999,99."));
    EXPECT_TRUE(exibidas.isEmpty());
    // Ten digits, 1234567890, would still have been in range. Finding 10.00 shows that nothing
    // typed on the way to the refused number was kept either.
    EXPECT_EQ(valores.FieldByName(QStringLiteral("VALOR")).AsString(), QStringLiteral("10.00"));
    // Posting after the refusal must still work, now with the old value.
    valores.Post();
    // Reads the table again through a separate query, so the check is on what was stored and not
    // on what the dataset holds in memory.
    Query salvo(&suite->Db());
    salvo.SQL().Add(QStringLiteral("SELECT valor FROM tt_xvl WHERE codxvl = 1"));
    salvo.Open();
    EXPECT_EQ(salvo.FieldByName(QStringLiteral("valor")).AsString(), QStringLiteral("10.00"));
}

TEST(MsgDBErrorNomes, ConstraintNamesFoundInEngineTexts)
{
    // The name is worked out from the text alone, with no database. The owner before the dot is
    // dropped, a leading I_ goes too, and UQPRO gains its underscore to become UQ_PRO, while AKPRO
    // stays as it is. A required column has no constraint in the text, so a name is built: TT_PRO
    // and DESCRI give NN_PRO_DESCRI, and a TD_ table keeps a D, as in NN_DFIL_NOMFIL. A table of
    // another owner, or a text without a constraint, gives an empty name.
    const std::pair<const char *, const char *> casos[] = {
        {"ORA-00001: unique constraint (LOJARA.PK_PRO) violated", "PK_PRO"},
        {"ORA-02291: integrity constraint (LOJARA.FK_IPE_PED) violated - parent key not found", "FK_IPE_PED"},
        {"ORA-00001: unique constraint (LOJARA.I_UQ_PRO_EAN) violated", "UQ_PRO_EAN"},
        {"ORA-00001: unique constraint (LOJARA.UQPRO) violated", "UQ_PRO"},
        {"ORA-00001: unique constraint (LOJARA.AKPRO) violated", "AKPRO"},
        {"ORA-01400: cannot insert NULL into (\"LOJARA\".\"TT_PRO\".\"DESCRI\")", "NN_PRO_DESCRI"},
        {"ORA-01400: cannot insert NULL into (\"LOJARA\".\"TD_FIL\".\"NOMFIL\")", "NN_DFIL_NOMFIL"},
        {"ORA-01400: cannot insert NULL into (\"OUTRO\".\"TT_PRO\".\"DESCRI\")", ""},
        {"division by zero", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TfrmMsgDBError::NomeRestricao(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}

TEST(MsgDBErrorNomes, OracleApplicationErrorKeepsTheTextBetweenMarkers)
{
    // Built outside the fixture, so this translation has to work from the error text without any
    // dictionary at hand.
    TfrmMsgDBError form;
    QString traduzida;
    // The text kept runs from after "ORA-20005: " up to the next "ORA-", so the trace with the
    // line number is cut off.
    ASSERT_TRUE(form.Traduz(EDatabaseError(QStringLiteral("ORA-20005: Limite de crédito excedido ORA-06512: at line 3"),
                                           QStringLiteral("72000")),
                            traduzida));
    // The space before the second marker is kept, not trimmed.
    EXPECT_EQ(traduzida, QStringLiteral("Limite de crédito excedido "));
    // Oracle reserves 20000 to 20999 for errors raised by applications. 01017 is the server's own,
    // so Traduz returns false and gives no translation.
    EXPECT_FALSE(form.Traduz(EDatabaseError(QStringLiteral("ORA-01017: invalid username/password"), QStringLiteral("72000")),
                             traduzida));
}

} // namespace

// The picking scanner as a picker works it, offscreen on the real server: the picker's
// identification, the entry language and its refusals, each count stored the moment Enter
// returns (read by another station), two stations counting one product, a write the server
// refuses, and the labels of each scan.
#include "separacao_posto.h"

#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_usuarios.h"
#include "shipping/ljfcfgsm.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- spreading a scan

TEST(SeparacaoEspalha, AScanFillsTheLinesInOrderAndDropsWhatIsLeft)
{
    // Each case spreads one quantity over the lines and gives the state expected afterwards. The
    // columns swap meaning between the two halves: in "antes" a line reads quantity, missing,
    // count, while in "depois" each pair reads count first and missing second.
    struct Caso {
        const char *descricao;
        std::vector<LinhaContagem> antes;   // quantity, missing, count of each line
        double quantidade;
        bool falta;
        std::vector<std::pair<double, double>> depois;   // count, missing
    };
    // The branch is fixed and the sequence left empty because the expectations compare only counts
    // and missing quantities. Note the argument order, quantity, missing, count, when adding a
    // case: a swapped pair still compiles, as all three are doubles.
    const auto linha = [](double quantidade, double falta, double contagem) {
        return LinhaContagem{u"001"_s, QString(), quantidade, falta, contagem};
    };
    // What a line can still take is its quantity less its missing less its count. In "missing
    // counts as made" the first line has 2 - 1 - 1 = 0 open, so the 1 goes to the second line.
    // With F the same open part is filled with missing instead: 2 over lines with 1 and 2 open
    // gives 1 and 1. A removal never takes a count below 0.
    const Caso casos[] = {
        {"3 over two lines of 2", {linha(2, 0, 0), linha(2, 0, 0)}, 3, false, {{2, 0}, {1, 0}}},
        {"a full line is passed over", {linha(2, 0, 2), linha(2, 0, 0)}, 1, false, {{2, 0}, {1, 0}}},
        {"missing counts as made", {linha(2, 1, 1), linha(2, 0, 0)}, 1, false, {{1, 1}, {1, 0}}},
        {"beyond every line, dropped", {linha(2, 0, 1), linha(1, 0, 0)}, 5, false, {{2, 0}, {1, 0}}},
        {"-1 from the first line with a count", {linha(2, 0, 2), linha(2, 0, 1)}, -1, false, {{1, 0}, {1, 0}}},
        {"-3 takes the first, then the next", {linha(2, 0, 2), linha(2, 0, 2)}, -3, false, {{0, 0}, {1, 0}}},
        {"more removed than counted, dropped", {linha(2, 0, 1), linha(2, 0, 0)}, -4, false, {{0, 0}, {0, 0}}},
        {"F2: missing into the open lines", {linha(2, 0, 1), linha(2, 0, 0)}, 2, true, {{1, 1}, {0, 1}}},
        {"F-2 declares 2 missing too", {linha(2, 0, 0)}, -2, true, {{0, 2}}},
        {"F beyond the open quantity fills it", {linha(2, 0, 1)}, 5, true, {{1, 1}}},
        {"fractions", {linha(1.5, 0, 0), linha(2, 0, 0)}, 2, false, {{1.5, 0}, {0.5, 0}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // Works on a copy, since the function changes the lines in place and the case table is
        // const.
        std::vector<LinhaContagem> linhas = c.antes;
        EspalhaContagem(linhas, c.quantidade, c.falta);
        // An assertion and not an expectation: the loop below indexes the expected pairs by the
        // position of the line, so a different size would read past their end.
        ASSERT_EQ(linhas.size(), c.depois.size());
        for (size_t i = 0; i < linhas.size(); ++i) {
            EXPECT_DOUBLE_EQ(linhas[i].contagem, c.depois[i].first) << i;
            EXPECT_DOUBLE_EQ(linhas[i].emFalta, c.depois[i].second) << i;
        }
    }
    // The balance is summed over the lines, each less its missing and its count: 2 - 0.5 - 1 =
    // 0.5, plus the untouched 3, makes 3.5.
    EXPECT_DOUBLE_EQ(SaldoAContar({linha(2, 0.5, 1), linha(3, 0, 0)}), 3.5);
}

// Adds nothing to the station fixture; it only gives the scanner tests a suite name of their own.
class LeitorSeparacaoTest : public separacao::PostoSeparacao {};

// ---------------------------------------------------------------- the picker

TEST_F(LeitorSeparacaoTest, ThePickerIdentifiesAtTheScannerAndThePasswordReplaysTheRequest)
{
    Pedido(u"91000001"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    // F8 comes before the key so that the entry is taken as a DAV. The key is the branch 001, the
    // letter O and the number 91000001, which the label later shows as "001 O/91000001".
    QTest::keyClick(Entrada(), Qt::Key_F8);
    Le(u"001O91000001"_s);
    EXPECT_EQ(Mensagem(), u"Informe o usuário!"_s);
    EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
    // The request is held back, not carried out: no document may be loaded before somebody is
    // identified, and the entry must be empty and without a mask so that a user code can be read
    // next.
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_TRUE(tela->TextoEntrada().isEmpty());
    EXPECT_TRUE(Entrada()->EditMask().isEmpty());

    struct Passo {
        const char *descricao;
        bool senha;            // typed after F11
        QString texto;
        const char *aviso;     // the panel's text after it (the panel is refreshed first)
    };
    // One continuous session, so the order of the steps matters. The first entry of the picker's
    // code asks for a password because none was given yet; after a password has been typed,
    // entering a user code is checked against it straight away and answers that the two do not
    // match. Moving or removing a step changes the messages expected of those after it.
    const Passo passos[] = {
        {"an unknown code", false, u"U9999999999"_s, "Usuário não encontrado!"},
        {"a code with an apostrophe finds nobody", false, u"U0' OR '1'='1"_s, "Usuário não encontrado!"},
        {"the picker: the password is missing", false, u"U"_s + separacao::kSeparador, "Informe a senha!"},
        {"a wrong password replays the request", true, u"111111"_s, "Supervisor ou senha não conferem!"},
        {"a password with an apostrophe breaks nothing", true, u"1' OR '1'='1"_s, "Supervisor ou senha não conferem!"},
        {"a user without the picking permission", false, u"U"_s + separacao::kEmbalador, "Supervisor ou senha não conferem!"},
        {"... with his password", true, separacao::kSenhaEmbalador, "Usuário não tem permissão!"},
        {"the picker again", false, u"U"_s + separacao::kSeparador, "Supervisor ou senha não conferem!"},
        {"D in password mode is the command: only the panel refreshed", true, u"D"_s, ""},
        {"U in password mode is a user code", true, u"U9999999999"_s, "Usuário não encontrado!"},
        {"the picker's code", true, u"U"_s + separacao::kSeparador, "Supervisor ou senha não conferem!"},
        {"his password loads the DAV", true, separacao::kSenhaSeparador, ""},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.descricao);
        if (p.senha)
            Senha(p.texto);
        else
            Le(p.texto);
        EXPECT_EQ(Mensagem(), QString::fromUtf8(p.aviso));
        // Only the last step carries the picker's own password, so its text marks the one step
        // after which the document must be there; in each earlier step a loaded document would be
        // a failure.
        EXPECT_EQ(tela->TemDocumento(), p.texto == separacao::kSenhaSeparador);
        // Password mode lasts for a single entry. If the echo mode stayed on, the next user code
        // or barcode would be read as a password.
        EXPECT_EQ(Entrada()->echoMode(), QLineEdit::Normal);
    }
    ASSERT_TRUE(tela->TemDocumento());
    EXPECT_EQ(W<QLabel>("lbDocumento")->text(), u"001 O/91000001"_s);
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 1);
    // The refusals above were all told in the panel; none of them may have opened a message box,
    // which would stop a picker who has only the scanner in hand.
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

// Identification must work from either stored form of the password, so the checker's row is
// switched to the legacy digests, used, and then put back to the MD5 form before the permission is
// tested.
TEST_F(LeitorSeparacaoTest, BothStoredFormsOfThePasswordIdentifyAndCheckingAsksForPickingToo)
{
    Pedido(u"91000002"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    // the checker's password kept only in the legacy digests of his branch and code
    const QString senha1 = CodificaSenha(u"001"_s, u"     9"_s, 1, separacao::kSenhaConferente);
    // The two digests differ only in the third argument, 1 or 2, and both depend on the branch and
    // on the user code padded to six characters. An unpadded "9" would be a different input and
    // the digests would not match.
    const QString senha2 = CodificaSenha(u"001"_s, u"     9"_s, 2, separacao::kSenhaConferente);
    // csenha is set to NULL so that a successful login can only have come from the two digests.
    suite->Exec(u"UPDATE tt_usu SET csenha = NULL, senha1 = '%1', senha2 = '%2' WHERE codext = '%3'"_s.arg(senha1, senha2,
                                                                                                          separacao::kConferente));
    Abre(1);
    AbrePedido(u"91000002"_s, separacao::kConferente, separacao::kSenhaConferente);
    EXPECT_TRUE(tela->TemDocumento());
    suite->Exec(u"UPDATE tt_usu SET csenha = upper(md5('%1')), senha1 = NULL, senha2 = NULL WHERE codext = '%2'"_s.arg(
        separacao::kSenhaConferente, separacao::kConferente));

    // goods checking asks for the picking permission as well
    suite->Exec(u"DELETE FROM user_permission WHERE codusu = '     9' AND numper = 83"_s);
    // The screen is opened anew, so the checker identifies himself again and the permission is
    // read after its removal.
    Abre(1);
    AbrePedido(u"91000002"_s, separacao::kConferente, separacao::kSenhaConferente);
    EXPECT_EQ(Mensagem(), u"Usuário não tem permissão!"_s);
    EXPECT_FALSE(tela->TemDocumento());
    // Puts the deleted permission row back, so the checker's rights end as they began.
    suite->Exec(u"INSERT INTO user_permission (filusu, codusu, numper) VALUES ('001', '     9', 83)"_s);
}

// ---------------------------------------------------------------- scans

TEST_F(LeitorSeparacaoTest, EachScanIsStoredWhenEnterReturnsAndFollowsTheLanguage)
{
    // two lines of the shirt (2 each) and the jeans; the same picking with and without the
    // partial-picking right
    struct Caso {
        const char *descricao;
        QString entrada;        // "@" stands for the shirt's barcode
        const char *aviso;      // the alert, empty for none
        QStringList guardado;   // the DAV's delivery items as the other station reads them
        QString faltaTela;      // the shirt's missing quantities on the screen
    };
    // The cases run in order on one DAV, so each expected state includes the scans before it. The
    // stored text is item:state:count:missing. From nothing, 3 gives 2 and 1; -1 gives 1 and 1; +1
    // gives 2 and 1; F1 closes the last open unit on the screen, so one more is refused. The
    // stored missing field stays empty throughout: at this stage a declaration is held by the
    // screen alone.
    const Caso comDireito[] = {
        {"3 X a barcode: the first line 2, the second 1", u"3X@"_s, "", {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,0"_s},
        {"minus one from the first line that has a count", u"-1XCAM100-PT-P"_s, "",
         {u"1:A:1:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,0"_s},
        {"the reference in lower case, with *", u"1*cam100-pt-p"_s, "", {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s},
         u"0,0"_s},
        {"F 1 X: missing, the count stays as stored", u"F1X@"_s, "", {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"more than is open is refused", u"1XCAM100-PT-P"_s, "A contagem ultrapassou a quantidade!",
         {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"a missing declaration above what is open is dropped", u"F3XCAM100-PT-P"_s, "",
         {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"a product code beginning with F counts one", u"FIO700"_s, "", {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A:1:"_s},
         u"0,1"_s},
        {"no quantity before the X: the whole entry is the code", u"AXFIO700"_s, "Produto não consta na NF/Pedido!",
         {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A:1:"_s}, u"0,1"_s},
        {"a count falling to 0 is stored empty", u"-1XFIO700"_s, "", {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"a product not on the DAV", u"BON300"_s, "Produto não consta na NF/Pedido!",
         {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"a barcode with an apostrophe", u"1X7891'2345"_s, "Produto não consta na NF/Pedido!",
         {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"R: the next scan counts anew", u"R"_s, "", {u"1:A:2:"_s, u"2:A:1:"_s, u"3:A::"_s}, u"0,1"_s},
        {"... its counts and missing start from nothing", u"1X@"_s, "", {u"1:A:1:"_s, u"2:A::"_s, u"3:A::"_s},
         u"0,0"_s},
        {"R and 0 X clear the product's counts", u"R"_s, "", {u"1:A:1:"_s, u"2:A::"_s, u"3:A::"_s}, u"0,0"_s},
        {"... stored at once", u"0X@"_s, "", {u"1:A::"_s, u"2:A::"_s, u"3:A::"_s}, u"0,0"_s},
        {"... the next scan counts from there", u"2X@"_s, "", {u"1:A:2:"_s, u"2:A::"_s, u"3:A::"_s}, u"0,0"_s},
        {"0 X without the recount", u"0X@"_s, "Quantidade inválida!", {u"1:A:2:"_s, u"2:A::"_s, u"3:A::"_s},
         u"0,0"_s},
    };
    // Without the right, two rules turn round: an F before the quantity is no longer a
    // declaration, so "F2" does not read as a number, and a count above what is open is cut
    // instead of refused. Thus 5 over two lines of 2 stores 2 and 2 and drops 1.
    const Caso semDireito[] = {
        {"F 2 X reads as a quantity: 0", u"F2X@"_s, "Quantidade inválida!", {u"1:A::"_s, u"2:A::"_s, u"3:A::"_s},
         u"0,0"_s},
        {"5 over 4: the rest is dropped", u"5X@"_s, "", {u"1:A:2:"_s, u"2:A:2:"_s, u"3:A::"_s}, u"0,0"_s},
        {"full lines count nothing, without a refusal", u"CAM100-PT-P"_s, "", {u"1:A:2:"_s, u"2:A:2:"_s, u"3:A::"_s},
         u"0,0"_s},
        {"F10: full lines leave the grid and are not found", u"<F10>"_s, "", {u"1:A:2:"_s, u"2:A:2:"_s, u"3:A::"_s},
         u"0,0"_s},
        {"... a scan of them is refused", u"@"_s, "Produto não consta na NF/Pedido!",
         {u"1:A:2:"_s, u"2:A:2:"_s, u"3:A::"_s}, u"0,0"_s},
        {"... an open product is found", u"FIO700"_s, "", {u"1:A:2:"_s, u"2:A:2:"_s, u"3:A:1:"_s}, u"0,0"_s},
    };
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad)"
                " VALUES ('001', '   70', 'FIO DE NYLON', 'CARRETEL 100 M', 'FIO700', 2, '0', 'UN');"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '   70', 100, 100, 'FIO700');"
                "INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)"
                " VALUES ('001', '7890000007001', '001', '   70', 100, 100, 1)"_s);
    const QString barras = Barras(u"CAM100-PT-P"_s);
    for (const bool direito : {true, false}) {
        SCOPED_TRACE(direito ? "with the partial-picking right" : "without it");
        const QString numero = direito ? u"91000003"_s : u"91000004"_s;
        // Each right gets a DAV of its own, so the second pass starts from empty counts. The
        // reference on two lines is what makes the spreading visible; its 2 + 2 units are the 4
        // that the cases count against.
        Pedido(numero, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAM100-PT-P"_s, 2, 39.90}, {u"FIO700"_s, 1, 12.00}});
        Permissoes(direito);
        Abre();
        AbrePedido(numero);
        ASSERT_TRUE(tela->TemDocumento());
        // The two tables are arrays of different lengths and so of different types; copying them
        // into vectors gives the conditional one type to loop over.
        for (const Caso &c : direito ? std::vector<Caso>(std::begin(comDireito), std::end(comDireito))
                                     : std::vector<Caso>(std::begin(semDireito), std::end(semDireito))) {
            SCOPED_TRACE(c.descricao);
            respostas.Clear();
            // The panel keeps its text between scans. Without this reset and the clearing of the
            // recorded boxes, an alert from the previous case could pass for the answer to this
            // one.
            tela->ExibeAviso(QString(), QString(), false);
            if (c.entrada == u"<F10>"_s)
                QTest::keyClick(Entrada(), Qt::Key_F10);
            else
                Le(QString(c.entrada).replace(u"@"_s, barras));
            EXPECT_TRUE(tela->TextoEntrada().isEmpty());
            // An accepted scan also writes to the panel, under another title, so the message
            // counts as an alert only when the title says so; otherwise the comparison is with an
            // empty text.
            EXPECT_EQ(Titulo() == u"Mensagem de Alerta"_s ? Mensagem() : QString(), QString::fromUtf8(c.aviso));
            // the refusal of an unknown product is also a warning box
            EXPECT_EQ(respostas.Texts(), QString::fromUtf8(c.aviso) == u"Produto não consta na NF/Pedido!"_s
                                             ? QStringList{u"Produto não consta na NF/Pedido!"_s}
                                             : QStringList());
            // nothing more done: the other station reads it
            EXPECT_EQ(Entregas(numero), c.guardado);
            // the screen holds what is stored, with its own missing quantities
            Query *linhas = tela->LinhasAtuais();
            // The open-lines filter would hide full lines from the loop below. Its state is
            // remembered and restored after the loop, because the cases after F10 depend on it
            // still being on.
            const bool filtrado = linhas->Filtered();
            dmSeparacaoMer->FiltraEmAberto(false);
            QStringList falta;
            for (linhas->First(); !linhas->Eof(); linhas->Next()) {
                if (linhas->FieldByName(u"REFPRO"_s).AsString() == u"CAM100-PT-P"_s)
                    falta << QString::number(linhas->FieldByName(u"QTDFAL"_s).AsFloat());
                // the screen's counts are the stored ones
                const QString contem = linhas->FieldByName(u"CONTEM"_s).AsString();
                // Rebuilds the stored text from the screen's row and looks it up among the
                // expected ones: item 2 with a count of 1.0000 becomes "2:A:1:". An empty count
                // must stay empty here, because a count of 0 is stored as NULL and "2:A:0:" would
                // match nothing.
                EXPECT_TRUE(c.guardado.contains(u"%1:A:%2:"_s.arg(linhas->FieldByName(u"NUMITE"_s).AsInteger())
                                                .arg(contem.isEmpty() ? QString() : QString::number(contem.toDouble()))));
            }
            dmSeparacaoMer->FiltraEmAberto(filtrado);
            EXPECT_EQ(falta.join(u','), c.faltaTela);
        }
        // the footer follows the stored counts of the lines shown (without the right, the filter
        // hides them all, complete)
        EXPECT_EQ(W<DBGrid>("gd_ItemVolumePed")->FooterValue(u"CONTEM"_s),
                  FormatFloat(u"#,##0.0000"_s, direito ? 2.0 : 0.0));
        if (direito)
            SalvaTela(tela, u"separacao_leitura"_s);
    }
}

// Counts are added to what the server holds at the moment of writing, not to what a screen last
// showed. The test proves it first with the stations taking turns and then with one caught waiting
// on the other's row locks.
TEST_F(LeitorSeparacaoTest, TwoStationsCountingOneProductNeverLoseOrDoubleACount)
{
    Pedido(u"91000005"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    AbrePedido(u"91000005"_s);
    ASSERT_TRUE(tela->TemDocumento());
    // the other station's lines of the shirt, in the screen's order
    const auto linhasDaOutra = [](Connection &c) {
        // Only the row keys are read; the quantity is the DAV's 2, and missing and count are
        // passed as 0 even when the server already holds a count. The write must therefore work
        // from the stored counts and not from those it is handed.
        Query q(&c);
        q.SQL().SetText(u"SELECT filvol, sequen FROM tt_ivo WHERE numped = '91000005' ORDER BY numite, sequen"_s);
        q.Open();
        std::vector<LinhaContagem> linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), 2, 0, 0});
        return linhas;
    };
    // Runs one count as a separate station on a connection of its own and hands back its outcome
    // as text. The last flag chooses what happens above the open quantity: true refuses the whole
    // count, false stores what fits and drops the rest.
    const auto contaNaOutra = [&](double n, bool limita) {
        testdb::OutraSessao estacao(suite->Name(), [&](Connection &c) {
            TdmSeparacaoMer dados(c);
            std::vector<LinhaContagem> linhas = linhasDaOutra(c);
            const auto r = dados.GravaContagem(linhas, {n, false, false, false, limita});
            return r == TdmSeparacaoMer::ResultadoContagem::Gravada ? u"gravada"_s : u"ultrapassou"_s;
        });
        return estacao.Resultado();
    };

    // in turns: the other station counts 1; this screen, not knowing it, counts 2 on top
    EXPECT_EQ(contaNaOutra(1, true), u"gravada"_s);
    Le(u"2XCAM100-PT-P"_s);
    EXPECT_EQ(Entregas(u"91000005"_s), (QStringList{u"1:A:2:"_s, u"2:A:1:"_s}));
    EXPECT_EQ(tela->LinhasAtuais()->FieldByName(u"CONTEM"_s).AsFloat(), 2);   // the screen took the stored counts
    // beyond the quantity: the other station's right refuses, here the rest is dropped
    EXPECT_EQ(contaNaOutra(2, true), u"ultrapassou"_s);
    EXPECT_EQ(contaNaOutra(2, false), u"gravada"_s);
    EXPECT_EQ(Entregas(u"91000005"_s), (QStringList{u"1:A:2:"_s, u"2:A:2:"_s}));
    Le(u"-3XCAM100-PT-P"_s);
    // The removal starts at the first line: 2 of the 3 empty it, which is stored as NULL, and the
    // remaining 1 brings the second line from 2 to 1.
    EXPECT_EQ(Entregas(u"91000005"_s), (QStringList{u"1:A::"_s, u"2:A:1:"_s}));

    // interleaved: the other station holds the lines mid-scan; this scan waits for it and then
    // counts over what it stored
    const int estePid = suite->Geral().BackendPid();
    // The promise is fulfilled once the other station holds the row locks. Without this signal the
    // scan could run before the locks are taken, and the test would pass without any waiting
    // having happened.
    std::promise<void> travou;
    std::future<void> travouFuturo = travou.get_future();
    testdb::OutraSessao estacao(suite->Name(), [&](Connection &c) {
        // The locks live as long as this transaction. They are taken with FOR UPDATE and released
        // by the commit below, after the new count is written.
        c.StartTransaction();
        Query trava(&c);
        trava.SQL().SetText(u"SELECT contem FROM tt_ivo WHERE numped = '91000005' ORDER BY filvol, sequen FOR UPDATE"_s);
        trava.Open();
        travou.set_value();
        // the server tells when this screen's scan waits for the lines
        for (;;) {
            // Polls pg_locks until the screen's backend has a lock request not granted, which
            // proves that its scan has begun and is blocked. Only then is the count changed, so
            // the change falls in the middle of the scan.
            Query espera(&c);
            espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
            espera.ParamByName(u"p"_s).SetValue(estePid);
            espera.Open();
            if (espera.Fields(0).AsInteger() > 0)
                break;
        }
        c.ExecuteDirect(u"UPDATE tt_ivo SET contem = 1 WHERE numped = '91000005' AND numite = 1"_s);
        c.Commit();
        return u"gravada"_s;
    });
    // Blocks until the rows are locked, so that the scan on the next line is sure to meet them.
    travouFuturo.wait();
    Le(u"2XCAM100-PT-P"_s);   // waits at the lock until the other station commits
    EXPECT_EQ(estacao.Resultado(), u"gravada"_s);
    EXPECT_EQ(Entregas(u"91000005"_s), (QStringList{u"1:A:2:"_s, u"2:A:2:"_s}));
    EXPECT_EQ(Titulo(), u"Produto"_s);   // counted over the other station's 1: nothing refused
}

// A count spread over several lines is one write: if any line is refused, none is kept. A trigger
// that rejects a count on the second line forces the failure after the first line has had its
// share.
TEST_F(LeitorSeparacaoTest, AWriteTheServerRefusesIsToldLeavesNothingHalfWrittenAndTheNextScanWorks)
{
    Pedido(u"91000006"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    AbrePedido(u"91000006"_s);
    ASSERT_TRUE(tela->TemDocumento());
    // the second line may not take a count of its own
    suite->Exec(u"CREATE FUNCTION recusa_contagem() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " IF NEW.numped = '91000006' AND NEW.numite = 2 AND NEW.contem IS NOT NULL THEN"
                " RAISE EXCEPTION 'contagem recusada pelo servidor'; END IF; RETURN NEW; END $$;"
                "CREATE TRIGGER tg_recusa_contagem BEFORE UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION recusa_contagem()"_s);
    // 3 spreads as 2 and 1, so the second line needs a count and the trigger raises its error.
    Le(u"3XCAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"A contagem não foi gravada!"_s);
    EXPECT_EQ(Detalhe(), u"contagem recusada pelo servidor"_s);
    EXPECT_EQ(Entregas(u"91000006"_s), (QStringList{u"1:A::"_s, u"2:A::"_s}));   // not the first line either
    // The failed transaction must be closed. PostgreSQL rejects each further command in an aborted
    // transaction until it is rolled back, so the next scan would fail as well.
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_TRUE(tela->LinhasAtuais()->FieldByName(u"CONTEM"_s).IsNull());   // the lines show what is stored
    EXPECT_TRUE(respostas.Shown().isEmpty());

    Le(u"2XCAM100-PT-P"_s);   // fills the first line only
    EXPECT_EQ(Titulo(), u"Produto"_s);
    EXPECT_EQ(Entregas(u"91000006"_s), (QStringList{u"1:A:2:"_s, u"2:A::"_s}));
    // The trigger goes first, because PostgreSQL will not drop a function that a trigger still
    // depends on.
    suite->Exec(u"DROP TRIGGER tg_recusa_contagem ON tt_ivo; DROP FUNCTION recusa_contagem()"_s);
}

// Labels follow the stored count: they are printed after it, in the quantity scanned, and a
// printing problem never undoes it. The printing function is replaced by one that records its
// calls.
TEST_F(LeitorSeparacaoTest, EachScanPrintsItsLabelsWhenLabelPrintingIsOn)
{
    Pedido(u"91000007"_s, {{u"CAM100-PT-P"_s, 10, 39.90}});
    struct Chamada {
        QString referencia, formato;
        int quantidade;
    };
    QList<Chamada> chamadas;
    QStringList dialogos;
    // Answers any dialog at once with a rejection and notes its name, so the test does not hang on
    // a modal window and can tell which dialogs were asked for.
    SetModalRunner([&](QDialog &d) {
        dialogos << d.objectName();
        return int(QDialog::Rejected);
    });
    // Writes the printing options to the settings file. Each change is followed by a fresh opening
    // of the screen before the next scan, so that the scan runs under the new options.
    const auto configura = [](bool imprime, const QString &formato) {
        IniFile ini(ArquivoIni());
        ini.WriteBool(kSecaoConfig, kChaveImprime, imprime);
        ini.WriteString(kSecaoConfig, kChaveFormato, formato);
    };

    // switched on without a format: nothing is printed, nothing said
    configura(true, QString());
    Abre();
    AbrePedido(u"91000007"_s);
    ImprimeEtiquetasProduto = [&](const QString &r, const QString &f, int n) { chamadas.append({r, f, n}); };
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_TRUE(chamadas.isEmpty());
    EXPECT_EQ(Titulo(), u"Produto"_s);

    configura(true, u"2"_s);
    Abre();
    AbrePedido(u"91000007"_s);
    // the label unit not there yet: the scan says so
    ImprimeEtiquetasProduto = nullptr;
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(Titulo(), u"Mensagem"_s);
    EXPECT_EQ(Mensagem(), u"As etiquetas de produto ainda não estão disponíveis nesta versão."_s);

    ImprimeEtiquetasProduto = [&](const QString &r, const QString &f, int n) { chamadas.append({r, f, n}); };
    Le(u"2XCAM100-PT-P"_s);
    // Must stop here on a wrong number of calls, as the lines below read the first element.
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas.at(0).referencia, u"CAM100-PT-P"_s);
    EXPECT_EQ(chamadas.at(0).formato, u"2"_s);
    EXPECT_EQ(chamadas.at(0).quantidade, 2);
    // no labels for a missing declaration, a removal or a refused count
    Le(u"F1XCAM100-PT-P"_s);
    Le(u"-1XCAM100-PT-P"_s);
    Le(u"9XCAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"A contagem ultrapassou a quantidade!"_s);
    // Still the one call from the scan of 2. The 9 is refused because the line has 10 - 3 - 1 = 6
    // open after the removal and the missing declaration.
    EXPECT_EQ(chamadas.size(), 1);
    EXPECT_TRUE(dialogos.isEmpty());
    // "I": the printer is chosen before the next print, once
    Le(u"I"_s);
    EXPECT_TRUE(W<QAbstractButton>("btImpressao")->isChecked());
    Le(u"1XCAM100-PT-P"_s);
    // The dialog is rejected by the runner, yet the labels are printed and the choice is switched
    // off: the request is used up by one scan whatever the answer.
    EXPECT_EQ(dialogos, QStringList{u"frmSelecaoImp"_s});
    EXPECT_EQ(chamadas.size(), 2);
    EXPECT_FALSE(W<QAbstractButton>("btImpressao")->isChecked());
    EXPECT_FALSE(tela->EscolheImpressora());
    // a failed print is told; the count is stored
    ImprimeEtiquetasProduto = [](const QString &, const QString &, int) { throw Exception(u"impressora desligada"_s); };
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"As etiquetas não foram impressas!"_s);
    EXPECT_EQ(Detalhe(), u"impressora desligada"_s);
    // The count by scans: 1 without a format, 1 without a label unit, 2 printed, 1 removed, 1
    // after the printer dialog and 1 with the failed print, so 1 + 1 + 2 - 1 + 1 + 1 = 5. The
    // refused 9 and the missing declaration leave no trace in it.
    EXPECT_EQ(Entregas(u"91000007"_s), QStringList{u"1:A:5:"_s});
    // Switches printing off again, so that the settings file does not leave it on for whoever
    // reads it next.
    configura(false, QString());
}

// One-letter entries are commands. The test runs them first without a document, then on one just
// created by its own loading, then on one loaded again, since the cancel button depends on which
// of these applies.
TEST_F(LeitorSeparacaoTest, CommandsOfTheEntry)
{
    Pedido(u"91000008"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    // without a document: a scan and "R" ask for one; "C" has nothing to save
    for (const auto &[entrada, aviso] : {std::pair{u"CAM100-PT-P"_s, u"Informe o número da NF/Pedido!"_s},
                                         std::pair{u"R"_s, u"Informe o número da NF/Pedido!"_s},
                                         std::pair{u"C"_s, u"Não há dado a ser salvo!"_s},
                                         std::pair{u"A"_s, u"Primeiro informe a NF/Pedido!"_s}}) {
        Le(entrada);
        EXPECT_EQ(Mensagem(), aviso) << entrada.toStdString();
    }
    AbrePedido(u"91000008"_s);
    ASSERT_TRUE(tela->TemDocumento());
    // items created by this load cannot be cancelled: "A" is refused as the button is disabled
    ASSERT_FALSE(W<QAbstractButton>("btCancela")->isEnabled());
    Le(u"A"_s);
    EXPECT_EQ(Mensagem(), u"Opção não disponível nesta tela."_s);
    EXPECT_EQ(tela->PendenciaAtual(), 0);
    Le(u"D"_s);
    // The screen is closed and the DAV opened a second time so that the delivery items already
    // exist when it loads; only then is cancelling offered.
    tela->close();
    Abre();
    AbrePedido(u"91000008"_s);
    ASSERT_TRUE(W<QAbstractButton>("btCancela")->isEnabled());
    Le(u"R"_s);
    EXPECT_TRUE(tela->RecontagemLigada());
    EXPECT_TRUE(W<QAbstractButton>("btReconta")->isChecked());
    // R works as a switch: the first turned the recount on, this one turns it off, although the
    // entry was in password mode.
    Senha(u"R"_s);   // a one-letter password is the command
    EXPECT_FALSE(tela->RecontagemLigada());
    EXPECT_EQ(Entrada()->echoMode(), QLineEdit::Normal);
    // the cancellation asked for: scans are ignored until it is answered
    Le(u"A"_s);
    EXPECT_EQ(Mensagem(), u"Confirma cancelar esta separação?"_s);
    EXPECT_TRUE(W<QAbstractButton>("btCancela")->isChecked());
    // While the question is open the recount button is disabled as well, so the state cannot
    // change under a cancellation still to be answered.
    EXPECT_FALSE(W<QAbstractButton>("btReconta")->isEnabled());
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"Confirma cancelar esta separação?"_s);   // ignored, the panel as it was
    EXPECT_EQ(Entregas(u"91000008"_s), QStringList{u"1:A::"_s});
    Senha(u"A"_s);   // withdrawn, by the one-letter password
    // A second A takes the question back. Nothing was cancelled, so the document stays loaded and
    // the next scan counts as usual.
    EXPECT_EQ(tela->PendenciaAtual(), 0);
    EXPECT_FALSE(W<QAbstractButton>("btCancela")->isChecked());
    EXPECT_TRUE(W<QAbstractButton>("btReconta")->isEnabled());
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(Entregas(u"91000008"_s), QStringList{u"1:A:1:"_s});
}

// A code may itself contain the letter that separates quantity from code. The text before the X is
// a quantity only if it reads as one; otherwise the whole entry is looked up as a reference.
TEST_F(LeitorSeparacaoTest, AGradeReferenceWithAnXIsACodeAndQuantitiesReadAsBefore)
{
    // the shirt in XG and XGG: references with an "X" of their own
    suite->Exec(u"INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES"
                " (14, 1, 'XG', 'EXTRA GRANDE', 4, 1), (15, 1, 'XGG', 'EXTRA EXTRA GRANDE', 5, 1) ON CONFLICT DO NOTHING;"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES"
                " ('001', '    1', 1, 14, 'CAM100-PT-XG'), ('001', '    1', 1, 15, 'CAM100-PT-XGG')"_s);
    Pedido(u"91000011"_s, {{u"CAM100-PT-XG"_s, 5, 39.90}, {u"CAM100-PT-XGG"_s, 5, 39.90}});
    Abre();
    AbrePedido(u"91000011"_s);
    ASSERT_TRUE(tela->TemDocumento());
    struct Caso {
        QString entrada;
        QStringList guardado;   // item:flgest:contem:qtdfal as the other station reads them
    };
    // The states add up from case to case. Item 1 goes 1, 1, 1, 3, 4, 2, 2, 3 and item 2 goes 0,
    // 1, 3 and stays there. A split at the wrong X would look for a code such as "G" or "GG" and
    // raise an alert.
    const Caso casos[] = {
        {u"CAM100-PT-XG"_s, {u"1:A:1:"_s, u"2:A::"_s}},          // the whole entry is the code
        {u"CAM100-PT-XGG"_s, {u"1:A:1:"_s, u"2:A:1:"_s}},
        {u"2XCAM100-PT-XGG"_s, {u"1:A:1:"_s, u"2:A:3:"_s}},      // n X code: the first X
        {u"2*CAM100-PT-XG"_s, {u"1:A:3:"_s, u"2:A:3:"_s}},       // n * code: the X is the code's
        {u"+1XCAM100-PT-XG"_s, {u"1:A:4:"_s, u"2:A:3:"_s}},      // a sign
        {u"-2XCAM100-PT-XG"_s, {u"1:A:2:"_s, u"2:A:3:"_s}},
        {u"F1XCAM100-PT-XGG"_s, {u"1:A:2:"_s, u"2:A:3:"_s}},     // missing: the count stays as stored
        {u"cam100-pt-xg"_s, {u"1:A:3:"_s, u"2:A:3:"_s}},         // typed in lower case
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.entrada.toStdString());
        Le(c.entrada);
        EXPECT_NE(Titulo(), u"Mensagem de Alerta"_s) << Mensagem().toStdString();
        EXPECT_EQ(Entregas(u"91000011"_s), c.guardado);
    }
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

// A quantity of 0 is accepted only while the recount is on, and it then clears the counts of that
// product alone. The clearing has to reach the server with the scan itself, since there may be no
// further scan of the product to carry it.
TEST_F(LeitorSeparacaoTest, ARecountToZeroIsStoredAtOnce)
{
    // by reference and by barcode, in picking and in goods checking
    Pedido(u"91000012"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Abre();
    AbrePedido(u"91000012"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    ASSERT_EQ(Entregas(u"91000012"_s), (QStringList{u"1:A:2:"_s, u"2:A:1:"_s}));
    Le(u"R"_s);
    Le(u"0XCAM100-PT-P"_s);
    // The recount covers one scan and then switches itself off, which is why R is entered again
    // before the second product.
    EXPECT_FALSE(tela->RecontagemLigada());
    EXPECT_EQ(Entregas(u"91000012"_s), (QStringList{u"1:A::"_s, u"2:A:1:"_s}));
    Le(u"R"_s);
    Le(u"0X"_s + Barras(u"CAL200-AZ-M"_s));
    EXPECT_EQ(Entregas(u"91000012"_s), (QStringList{u"1:A::"_s, u"2:A::"_s}));
    EXPECT_NE(Titulo(), u"Mensagem de Alerta"_s) << Mensagem().toStdString();
    // Both products are counted in full again so that C can save the picking; the state going from
    // A to E shows that it did, and the checking below starts from a finished picking.
    Le(u"2XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    Le(u"C"_s);
    ASSERT_EQ(Entregas(u"91000012"_s), (QStringList{u"1:E:2:"_s, u"2:E:1:"_s}));

    Abre(1);
    AbrePedido(u"91000012"_s, separacao::kConferente, separacao::kSenhaConferente);
    Le(u"2XCAM100-PT-P"_s);
    // COALESCE turns an empty count into "-", so that a cleared value is told apart from a stored
    // 0, which would read "0.0000".
    const QString conferido = u"SELECT COALESCE(conferido::text, '-') FROM tt_ivo WHERE numped = '91000012' AND numite = 1"_s;
    EXPECT_EQ(separacao::Valor(outra, conferido).toString(), u"2.0000"_s);
    Le(u"R"_s);
    Le(u"0XCAM100-PT-P"_s);
    EXPECT_EQ(separacao::Valor(outra, conferido).toString(), u"-"_s);
    // Checking keeps its count in a column of its own: clearing conferido must leave the picked
    // quantity in contem at 2.
    EXPECT_EQ(separacao::Valor(outra, u"SELECT contem FROM tt_ivo WHERE numped = '91000012' AND numite = 1"_s).toDouble(), 2);
}

// The same work, from request to save, is done for each of the three document types using only the
// terminator that a scanner sends. If it failed to act as Enter in any one entry, the messages
// after it would not appear.
TEST_F(LeitorSeparacaoTest, TheScannersEndOfCodeIsTheEnterOfEveryEntry)
{
    // a note, a DAV and a restock order of one shirt each
    suite->Exec(u"INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli)"
                " VALUES ('001', '      9601', '001', '1 ', '  9601', localtimestamp(0), 'A', '001', '   201');"
                "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)"
                " SELECT '001', '      9601', 1, filmat, codmat, codcor, codtam, 1, 39.90 FROM tt_gra"
                " WHERE refpro = 'CAM100-PT-P';"
                "INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped)"
                " VALUES ('001', '    9602', 'A', '001', '     0', localtimestamp(0));"
                "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, vlruni)"
                " SELECT '001', '    9602', 1, filmat, codmat, codcor, codtam, 'A', 1, 10 FROM tt_gra"
                " WHERE refpro = 'CAM100-PT-P'"_s);
    Pedido(u"91000013"_s, {{u"CAM100-PT-P"_s, 1, 39.90}});
    // what a scanner ends its code with: a line feed as the X server delivers it (no key of
    // Qt's own, its text "\n"), or a carriage return
    const auto digita = [this](const QString &texto, const char *fim) {
        QTest::keyClicks(Entrada(), texto);
        // The key code is the character's own number, 10 or 13, and not Qt's Return or Enter. The
        // entry therefore has to recognise the end of a code by the text of the event, as a
        // handler looking only at Qt's named keys would miss it.
        QTest::sendKeyEvent(QTest::Click, Entrada(), Qt::Key(fim[0]), QString::fromLatin1(fim), Qt::NoModifier);
    };
    // Each type has its own key layout. The note's is branch, series, register and number: "001",
    // "1 ", "001" and "9601" make "0011 0019601", where the space belongs to the two-character
    // series. The restock order's is branch and number, "001" and "9602".
    const struct {
        Qt::Key tipo;
        QString chave;
        const char *fim;
        QString estado;   // the delivery item's state and count after the save, read by the other station
        QString consulta;
    } casos[] = {
        {Qt::Key_F7, u"0011 0019601"_s, "\n", u"E|1.0000"_s,
         u"SELECT flgest || '|' || contem FROM tt_ivo WHERE filive = '001' AND seqive = '      9601'"_s},
        {Qt::Key_F8, u"001O91000013"_s, "\n", u"E|1.0000"_s,
         u"SELECT flgest || '|' || contem FROM tt_ivo WHERE numped = '91000013'"_s},
        {Qt::Key_F9, u"0019602"_s, "\r", u"E|1.0000"_s,
         u"SELECT flgest || '|' || contem FROM tt_ivo WHERE numipe = '    9602'"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.chave.toStdString());
        Abre();
        Entrada()->setFocus();
        // The function key picks the document type, and so must come before the key is typed; the
        // screen is opened anew for each type, so the picker has to identify himself again too.
        QTest::keyClick(Entrada(), c.tipo);
        digita(c.chave, c.fim);
        EXPECT_EQ(Mensagem(), u"Informe o usuário!"_s);   // the request was made: the picker next
        digita(u"U"_s + separacao::kSeparador, c.fim);
        EXPECT_EQ(Mensagem(), u"Informe a senha!"_s);
        QTest::keyClick(Entrada(), Qt::Key_F11);
        digita(separacao::kSenhaSeparador, c.fim);   // replays the request
        ASSERT_TRUE(tela->TemDocumento()) << Mensagem().toStdString();
        digita(u"CAM100-PT-P"_s, c.fim);
        digita(u"C"_s, c.fim);
        // C saves and leaves the screen without a document, so the state is then read from the
        // server through the other station's connection.
        EXPECT_FALSE(tela->TemDocumento()) << Mensagem().toStdString();
        EXPECT_EQ(separacao::Valor(outra, c.consulta).toString(), c.estado);
    }
}

// With the recount on, a quantity of 0 clears the product. An entry that cannot be read as a
// number must therefore be refused, for taking it as 0 would silently wipe counted goods.
TEST_F(LeitorSeparacaoTest, AQuantityThatDoesNotReadAsANumberIsRefusedNeverTakenAsZero)
{
    // 4 of 5 shirts counted, then "R": an entry whose quantity is no number must not clear them
    struct Caso {
        const char *descricao;
        bool direito;       // the partial-picking right
        QString numero;     // the DAV
        QString entrada;
    };
    const Caso casos[] = {
        {"a quantity too long for a number", true, u"91000021"_s, u"99999999999XCAM100-PT-P"_s},
        {"a missing declaration without the partial-picking right", false, u"91000022"_s, u"F2XCAM100-PT-P"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        Pedido(c.numero, {{u"CAM100-PT-P"_s, 5, 39.90}});
        Permissoes(c.direito);
        Abre();
        AbrePedido(c.numero);
        ASSERT_TRUE(tela->TemDocumento());
        // Puts a count of 4 on the server before the bad entry, so that a wrongful clearing would
        // show.
        Le(u"4XCAM100-PT-P"_s);
        ASSERT_EQ(Entregas(c.numero), QStringList{u"1:A:4:"_s});
        Le(u"R"_s);
        ASSERT_TRUE(tela->RecontagemLigada());
        Le(c.entrada);
        EXPECT_EQ(Mensagem(), u"Quantidade inválida!"_s);
        EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
        EXPECT_EQ(Entregas(c.numero), QStringList{u"1:A:4:"_s});   // the stored count stays
        EXPECT_EQ(tela->LinhasAtuais()->FieldByName(u"CONTEM"_s).AsFloat(), 4);
        // the recount still waits for a scan that reads
        EXPECT_TRUE(tela->RecontagemLigada());
        Le(u"1XCAM100-PT-P"_s);
        // The result 1 shows that the recount was still on: an ordinary count would have added 1
        // to the stored 4 and given 5.
        EXPECT_EQ(Entregas(c.numero), QStringList{u"1:A:1:"_s});
    }
}

// A reference or barcode is matched in several written forms. A whole entry that is a known
// reference wins over reading it as quantity X code, and leading zeros do not decide whether a
// barcode is found.
TEST_F(LeitorSeparacaoTest, CodesAsPeopleTypeThem)
{
    // a towel whose reference starts with digits and an X, with a barcode stored with leading zeros
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad)"
                " VALUES ('001', '   71', 'TOALHA DE BANHO', '150 X 200 CM', 'TOA150', 2, '0', 'UN');"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '   71', 100, 100, '150X200');"
                "INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)"
                " VALUES ('001', '0000078912346', '001', '   71', 100, 100, 1)"_s);
    Pedido(u"91000023"_s, {{u"CAM100-PT-P"_s, 5, 39.90}, {u"150X200"_s, 5, 89.90}});
    Abre();
    AbrePedido(u"91000023"_s);
    ASSERT_TRUE(tela->TemDocumento());
    const QString barras = Barras(u"CAM100-PT-P"_s);
    // The barcode must have 13 digits, for the cases below put one zero before it to make the 14
    // of a GTIN-14.
    ASSERT_EQ(barras.size(), 13);
    struct Caso {
        const char *descricao;
        QString entrada;
        QStringList guardado;
    };
    // The counts add up from case to case. "150X200" could also read as 150 of a product 200, but
    // it must count 1 towel. "2X150X200" splits at the first X only, 2 of "150X200", so item 2
    // goes from 1 to 3.
    const Caso casos[] = {
        {"a reference that starts with digits and an X", u"150X200"_s, {u"1:A::"_s, u"2:A:1:"_s}},
        {"... with a quantity before it", u"2X150X200"_s, {u"1:A::"_s, u"2:A:3:"_s}},
        {"a barcode without its leading zeros", u"78912346"_s, {u"1:A::"_s, u"2:A:4:"_s}},
        {"a barcode as a GTIN-14", u"0"_s + barras, {u"1:A:1:"_s, u"2:A:4:"_s}},
        {"... with a quantity", u"2X0"_s + barras, {u"1:A:3:"_s, u"2:A:4:"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        Le(c.entrada);
        EXPECT_NE(Titulo(), u"Mensagem de Alerta"_s) << Mensagem().toStdString();
        EXPECT_EQ(Entregas(u"91000023"_s), c.guardado);
    }
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

// An item that was invoiced into a note already picked needs no second picking. It is left out
// when its DAV is loaded, and a DAV made up only of such items is refused.
TEST_F(LeitorSeparacaoTest, ADavItemPickedUnderItsNoteGetsNoDeliveryItemOfItsOwn)
{
    // notes 9701 and 9702 picked: the shirts of DAVs 91000024 and 91000025 were invoiced into them
    suite->Exec(u"INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli) VALUES"
                " ('001', '      9701', '001', '1 ', '  9701', localtimestamp(0), 'A', '001', '   201'),"
                " ('001', '      9702', '001', '1 ', '  9702', localtimestamp(0), 'A', '001', '   201');"
                "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)"
                " SELECT '001', s, 1, filmat, codmat, codcor, codtam, 2, 39.90 FROM tt_gra,"
                " (VALUES ('      9701'), ('      9702')) v(s) WHERE refpro = 'CAM100-PT-P';"
                "INSERT INTO tt_ivo (filvol, filive, seqive, numive, contem, flgest, filusu, codusu) VALUES"
                " ('001', '001', '      9701', 1, 2, 'E', '001', '     1'), ('001', '001', '      9702', 1, 2, 'E', '001', '     1')"_s);
    Pedido(u"91000024"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Pedido(u"91000025"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    // Ties the shirt items to the note's items by branch, sequence and item number. This has to
    // come after the DAVs exist and before they are opened, because opening is what creates the
    // delivery items.
    suite->Exec(u"UPDATE tt_ior SET filive = '001', seqive = '      9701', numive = 1 WHERE numped = '91000024' AND numite = 1;"
                "UPDATE tt_ior SET filive = '001', seqive = '      9702', numive = 1 WHERE numped = '91000025' AND numite = 1"_s);

    // the jeans wait to be picked, the shirts do not
    Abre();
    AbrePedido(u"91000024"_s);
    ASSERT_TRUE(tela->TemDocumento()) << Mensagem().toStdString();
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 1);
    EXPECT_EQ(tela->LinhasAtuais()->FieldByName(u"REFPRO"_s).AsString(), u"CAL200-AZ-M"_s);
    // Only the jeans got a delivery item, and it keeps the DAV's own item number, 2.
    EXPECT_EQ(Entregas(u"91000024"_s), QStringList{u"2:A::"_s});
    Le(u"CAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"Produto não consta na NF/Pedido!"_s);
    tela->close();

    // a DAV with nothing left to pick is refused, the note named
    Abre();
    AbrePedido(u"91000025"_s);
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
    // The note is named by branch, series, register and number, the padding removed: "001", "1",
    // "001" and "9702" give "001 1/001-9702".
    EXPECT_EQ(Mensagem(), u"Este Pedido já foi separado na NF 001 1/001-9702!"_s);
    EXPECT_EQ(Detalhe(), u"Não pode ser separado de novo."_s);
    // The refusal has to come before anything is written. A delivery item left behind here would
    // give the shirt a second picking, and could let the next opening through.
    EXPECT_TRUE(Entregas(u"91000025"_s).isEmpty());
    // opened again, the same
    AbrePedido(u"91000025"_s);
    EXPECT_EQ(Mensagem(), u"Este Pedido já foi separado na NF 001 1/001-9702!"_s);
    EXPECT_TRUE(Entregas(u"91000025"_s).isEmpty());
}

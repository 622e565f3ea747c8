// Domain lists: each list's statement by number, where a filter goes, and combo boxes filled on
// the session connection from the code tables.
#include "shell/ljddomin.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Renders each entry as "text = code" in combo order, so one list comparison checks the texts, the
// codes behind them and the sort order together. Filial 801 comes out as "801 (Loja Centro) =
// 801".
QStringList Itens(const QComboBox &combo)
{
    QStringList itens;
    for (int i = 0; i < combo.count(); ++i)
        itens << combo.itemText(i) + u" = "_s + combo.itemData(i).toString();
    return itens;
}

// Only membership matters to the callers, so the numbers may be given in any order and a repeated
// one has no effect.
QSet<int> Numeros(std::initializer_list<int> numeros) { return QSet<int>(numeros); }

// Reads the mark from the stored statement, not from a hand-kept set. The comparison ignores case
// because the statements themselves mix upper and lower case.
bool TemMarca(int lista) { return TdmDominio::TextoLista(lista).contains("%MACRO%"_L1, Qt::CaseInsensitive); }

}  // namespace

// Needs no database: it compares names and statement texts only. Inserting a list in the middle
// would shift every later number and fail here from that position on.
TEST(DominioTexto, ListsKeepTheirNumbers)
{
    // The numbers are shared by every screen: list N must stay the list N names.
    const char *const nomes[ListasDominio] = {
    "Classe1", "Classe2", "Classe3", "Classe4", "Departamento", "Etiqueta", "Sazonalidade", "UniMedida",
    "ICMS", "IPI", "ISS", "IRRF", "ICMS_CE", "ICMS_ME", "ICMS_BR", "ICMS_BR_2", "ICMS_7", "ICMS_12",
    "Tributario", "Fiscal", "Cobranca", "Moeda", "ListaGrade", "Categ1", "Setor", "Categ2", "Categ3",
    "Divisao", "Subdivisao", "CentroCusto", "Serie", "Filial", "Lancamento", "Cartao", "Concor", "Resultado",
    "TipDoc", "Grupo", "CentroResultado", "Usuario", "Coletor", "DocPagar", "DocReceber", "DCLATAR",
    "DJusAtr", "Modulo", "Financeira", "Conta", "GrauJuridicoFinanceiro", "TipoVeiculo", "CorVeiculo",
    "DDesconto", "Liberacao", "UF", "VendasPerdidas", "Vendedor", "ContasNum", "ContasGer", "ContasGerNum",
    "Homologacao", "Natureza", "Fluxo", "Portador", "Banco", "Carteira", "CarteiraBancos", "Especie",
    "Instrucoes", "SubEstoque", "Severidade", "Funcionalidade", "ClassifChamado", "ClassifWorkflow",
    "TipoConta", "Bico", "ECF", "CFP", "Situacao", "CFO", "LPC", "SituacaoItemOrcamento", "UsoCta",
    "TipoEntrega", "SitRom", "SitIvo", "Regiao", "Operadora", "PlanoPgto", "SitFat", "TipoMon", "TipTed",
    "CNAE", "SITIPI", "SITPIS", "SITCOF", "NCM", "CODSRV", "CODBOM", "CODFCE", "Pais", "CODFPS", "CODMNF",
    "CODTRI", "CODANP", "ORIPRO", "TarefaModelo", "LAYPAD", "Protocolo", "UF2", "MVA", "DESRTT", "SitECo",
    "SitRDV", "MEIO_ESTAC", "IUF", "SITPIS_NAT", "SITCOF_NAT", "SITPIS_ICO", "SITCOF_ICO", "TipoEntidade",
    "NCM2", "NATBCC", "NATFRE", "ProdutosPorCartoes", "DSAD", "FinalidadeTblPrc", "VendedorSituacao", "DSTF",
    "DRGC", "PoliticaFrete", "DPES", "DVEI", "SUBTRI", "Classe_ABC", "Classe_XYZ", "RegraClasseABC",
    "RegraClasseXYZ", "TIPDIA_FLUXO", "GIRO_ESTOQUE", "DNIV", "TIPDIA_ELASTICIDADE", "TIPDIA_VDU_PP",
    "REGRA_MEDIA_VENDAS", "CK4G_REGRA_ATUALIZACAO", "SEMESTLOTE", "SangriaReforca", "TipoSUGPRO",
    "TipoOutros", "NivelTela", "SAD_FLGPES", "CKNEGATIVO", "GrupoImagem", "TipoComercio", "DominioInt",
    "DominioCodInt", "DominioChr", "DominioCodChr", "DominioStr", "DominioCodStr", "TabelaPreco",
    "qr_PeriodoEntrega", "qr_CODENQ", "qr_REGRA_CODFIS", "qr_FLGCFE", "qrCESxNCM", "qrConsultaDinamica",
    };
    // The array is sized by ListasDominio, so one name too many does not compile, and a name left
    // off the end is a null pointer that reads as an empty name and fails against the real one.
    for (int n = 0; n < ListasDominio; ++n) {
        EXPECT_EQ(TdmDominio::NomeLista(n), QLatin1StringView(nomes[n])) << "lista " << n;
        // The case is ignored because some statements are written in lower case, list 153 among
        // them.
        EXPECT_TRUE(TdmDominio::TextoLista(n).startsWith("SELECT "_L1, Qt::CaseInsensitive)) << "lista " << n;
    }
    // ListasDominio is the first number past the end. For text lookups a number outside the range
    // gives an empty string, while filling a combo box with such a number throws.
    EXPECT_EQ(TdmDominio::NomeLista(ListasDominio), QString());
    EXPECT_EQ(TdmDominio::TextoLista(-1), QString());

    // The plain code-table lists: description, active flag and CODTAB of one table.
    struct Regra {
        // One row per list whose statement has exactly the shape built below. Lists such as 29,
        // with its own WHERE, or 31, with a composed description, do not fit it and are left out.
        int lista;
        // The first three are the table, the description column and the active-flag column. The
        // last is the ORDER BY term: "1" sorts by the first selected column, which is the
        // description, and the other rows name that column outright.
        const char *tabela, *descricao, *ativo, *ordem;
    };
    // The position of the columns matters as much as their names: description first, flag second,
    // code third, the order in which the entries expected further down are made up.
    const Regra regras[] = {
    {0, "TD_CL1", "CLASS1", "CL1ATI", "1"}, {1, "TD_CL2", "CLASS2", "CL2ATI", "1"},
    {2, "TD_CL3", "CLASS3", "CL3ATI", "1"}, {3, "TD_CL4", "CLASS4", "CL4ATI", "1"},
    {4, "TD_DEP", "DESDEP", "DEPATI", "1"}, {5, "TD_ETI", "DESETI", "ETIATI", "1"},
    {6, "TD_SAZ", "DESSAZ", "SAZATI", "1"}, {7, "TD_MED", "UNIMED", "MEDATI", "1"},
    {8, "TD_ICM", "RESICM", "ICMATI", "1"}, {9, "TD_IPI", "RESIPI", "IPIATI", "1"},
    {10, "TD_ISS", "RESISS", "ISSATI", "1"}, {11, "TD_IRR", "RESIRR", "IRRATI", "1"},
    {12, "TD_IES", "ICMSES", "ES_ATI", "1"}, {13, "TD_IME", "ICMSME", "ME_ATI", "1"},
    {14, "TD_IRE", "ICMSRE", "RE_ATI", "1"}, {16, "TD_IR1", "ICMSR1", "R1_ATI", "1"},
    {17, "TD_IR2", "ICMSR2", "R2_ATI", "1"}, {18, "TD_TRI", "CODTRI", "TRIATI", "1"},
    {19, "TD_FIS", "CODFIS", "FISATI", "1"}, {21, "TD_MOE", "DESMOE", "MOEATI", "1"},
    {22, "TD_GRA", "NOMGRA", "GRAATI", "1"}, {23, "TD_CT1", "NOMCT1", "CT1ATI", "NOMCT1"},
    {24, "TD_SET", "DESSET", "SETATI", "1"}, {25, "TD_CT2", "NOMCT2", "CT2ATI", "NOMCT2"},
    {26, "TD_CT3", "NOMCT3", "CT3ATI", "NOMCT3"}, {33, "TD_CAR", "DESOUT", "CARATI", "1"},
    {34, "TD_CNC", "NOMCNC", "CNCATI", "1"}, {37, "TD_GRU", "DESGRU", "GRUATI", "1"},
    {38, "TD_CTR", "DESCTR", "CTRATI", "1"}, {40, "TD_COL", "NOMCOL", "COLATI", "1"},
    {41, "TD_DOP", "DESDOP", "DOPATI", "1"}, {42, "TD_CTR", "DESCTR", "CTRATI", "1"},
    {46, "TD_FIN", "DESFIN", "FINATI", "1"}, {49, "TD_VTP", "DESVTP", "VTPATI", "1"},
    {50, "TD_VCR", "DESCOR", "CORATI", "1"}, {54, "TD_VPE", "MOTVPE", "VPEATI", "1"},
    {60, "TD_NAT", "NATURE", "NATATI", "NATURE"}, {64, "TD_CCB", "DESCCB", "CCBATI", "1"},
    {66, "TD_ECB", "DESECB", "ECBATI", "1"}, {67, "TD_INS", "DESINS", "INSATI", "1"},
    {68, "TD_MUL", "DESMUL", "MULATI", "1"}, {69, "TD_PRI", "DESPRI", "PRIATI", "DESPRI"},
    {70, "TD_FUN", "DESFUN", "FUNATI", "DESFUN"}, {73, "TD_CCC", "DESCCC", "CCCATI", "DESCCC"},
    {77, "TD_SIT", "DESSIT", "SITATI", "DESSIT"}, {79, "TD_LPC", "DESLPC", "LPCATI", "1"},
    {85, "TD_REG", "REGIAO", "REGATI", "1"}, {89, "TD_MON", "DESMON", "MONATI", "DESMON"},
    {90, "TD_TED", "DESTED", "TEDATI", "1"}, {145, "TD_CAI", "CX_DES", "CX_ATI", "CX_DES"},
    {147, "TD_OUT", "DESCAR", "OUTATI", "DESCAR"}, {151, "TD_IMG", "DESIMG", "IMGATI", "DESIMG"},
    };
    // The four values are replaced in one call, and %MACRO% survives because no digit follows its
    // percent signs. List 23 gives "SELECT NOMCT1, CT1ATI, CODTAB FROM TD_CT1 %MACRO% ORDER BY
    // NOMCT1".
    for (const Regra &r : regras)
        EXPECT_EQ(TdmDominio::TextoLista(r.lista),
                  u"SELECT %1, %2, CODTAB FROM %3 %MACRO% ORDER BY %4"_s.arg(QLatin1StringView(r.descricao),
                                                                            QLatin1StringView(r.ativo),
                                                                            QLatin1StringView(r.tabela),
                                                                            QLatin1StringView(r.ordem)))
            << "lista " << r.lista;
}

// Sorts all the lists into three groups: filter ignored, filter added with AND, filter opening a
// WHERE. A list in neither set is expected to open a WHERE, so a new or changed statement may need
// its number added to one of them.
TEST(DominioTexto, EachListTakesTheFilterWhereItsStatementAllows)
{
    // Lists whose WHERE comes ahead of the mark, and lists whose mark stands ahead of their own
    // WHERE: both take the filter with AND. Lists without the mark ignore it.
    const QSet<int> comAnd = Numeros({27, 28, 47, 48, 62, 81, 83, 84, 86, 88, 101, 124, 129, 130, 131, 139, 160,
                                      29, 71, 72, 122});
    // The two sets share no number, so the order in which the loop tests them does not change the
    // result.
    const QSet<int> semMarca = Numeros({35, 56, 57, 58, 74, 80, 87, 92, 93, 94, 96, 97, 98, 100, 102, 103, 104,
                                        105, 106, 107, 108, 109, 110, 111, 112, 113, 115, 116, 117, 118, 119, 121,
                                        123, 125, 126, 127, 128, 132, 133, 134, 135, 136, 137, 138, 140, 141, 142,
                                        143, 144, 146, 148, 149, 150, 152, 161, 162, 163});
    // The column need not exist, because TextoFiltrado only builds text and nothing here is sent
    // to a server.
    const QString filtro = u"X9 = 1"_s;
    for (int n = 0; n < ListasDominio; ++n) {
        const QString texto = TdmDominio::TextoFiltrado(n, filtro);
        // Holds for all three groups: a mark left in the text would reach the server as invalid
        // SQL.
        EXPECT_FALSE(texto.contains("%MACRO%"_L1, Qt::CaseInsensitive)) << "lista " << n;
        // A list without the mark must come back unchanged, character for character. For the other
        // two groups only the joining word before the filter is checked; its exact place in the
        // statement is left to the full texts below.
        if (semMarca.contains(n))
            EXPECT_EQ(texto, TdmDominio::TextoLista(n)) << "lista " << n;
        else if (comAnd.contains(n))
            EXPECT_TRUE(texto.contains(u"AND "_s + filtro)) << "lista " << n << ": " << texto.toStdString();
        else
            EXPECT_TRUE(texto.contains(u"WHERE "_s + filtro)) << "lista " << n << ": " << texto.toStdString();
    }

    // The expected text is compared whole, so blanks count as well as words.
    struct Caso {
        int lista;
        QString filtro;
        QString esperado;
    };
    // Blanks show how the text is put together. Taking the mark out of list 5 leaves the blank on
    // each side of it, hence two before ORDER BY. The filter of list 83 brings its own leading and
    // trailing blanks, hence two after AND and two before ORDER BY. In list 29 the mark becomes
    // nothing and the filter goes after CUSATI = 'T', ahead of ORDER BY.
    const Caso casos[] = {
        // No WHERE in the list: the filter opens one.
        {31, u"FILATI = 'T'"_s, u"SELECT CODFIL||' ('||NOMFIL||')' AS NOMFIL,FILATI,CODFIL FROM TD_FIL WHERE FILATI = 'T' ORDER BY 3,1"_s},
        // The list already has a WHERE ahead of its mark: the filter is added with AND.
        {83, u" CODCHR IN ('A','F') "_s, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'ROM' AND NOMCPO = 'FLGEST' AND  CODCHR IN ('A','F')  ORDER BY 1"_s},
        {153, u"CODARQ = 'IMU' AND NOMCPO = 'EXIISS'"_s, u"select CAST(DESDOM as VARCHAR(30)), 'T',CODINT from TT_DOM WHERE CODARQ = 'IMU' AND NOMCPO = 'EXIISS' order by CODINT"_s},
        // The mark ahead of the list's own WHERE: the filter joins that condition.
        {29, u"CODTAB > 1"_s, u"SELECT CENCUS, CUSATI, CODTAB FROM TD_CUS  WHERE CUSATI = 'T' AND CODTAB > 1 ORDER BY 1"_s},
        {71, u"CWSATI = 'T'"_s, u"SELECT DESCWS, CWSATI,CODTAB FROM TD_CWS  WHERE TIPCWS in ('A','S') AND CWSATI = 'T' ORDER BY DESCWS"_s},
        {72, u"CWSATI = 'T'"_s, u"SELECT DESCWS, CWSATI,CODTAB FROM TD_CWS  WHERE TIPCWS in ('A','W') AND CWSATI = 'T' ORDER BY DESCWS"_s},
        {122, u"CODCHR <> '9'"_s, u"SELECT CAST(CODCHR || ' - ' || DESDOM AS VARCHAR(254)) AS NOME, 'T', CODCHR FROM TT_DOM  WHERE CODARQ = 'COM' AND NOMCPO = 'NATFRE' AND CODCHR <> '9' ORDER BY CODCHR"_s},
        // Without a filter those keep their text, less the mark.
        {29, QString(), u"SELECT CENCUS, CUSATI, CODTAB FROM TD_CUS  WHERE CUSATI = 'T' ORDER BY 1"_s},
        // An empty filter only removes the mark.
        {5, QString(), u"SELECT DESETI, ETIATI, CODTAB FROM TD_ETI  ORDER BY 1"_s},
        // A list without a mark ignores the filter.
        {35, u"ROSATI = 'T'"_s, u"SELECT RESULT,ROSATI,CODTAB FROM TD_ROS ORDER BY RESULT"_s},
        // Outside 0..165 there is no list.
        {166, u"X = 1"_s, QString()},
        {-1, QString(), QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TdmDominio::TextoFiltrado(c.lista, c.filtro), c.esperado) << "lista " << c.lista;
}

// One database object serves all the tests of this class. They insert rows under different codes
// (501, 701, 801, 811, 821, 901) and some cases list a table with no filter, so a new test should
// take unused codes and avoid adding rows to those tables: a row that stays behind would change
// the expected entries.
class DominioTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first test, so the database exists before any combo box is filled.
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"dominio"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        // Cleared so that no dangling pointer remains; running the suite again in the same process
        // creates a new object.
        suite = nullptr;
    }
    // The tests use it only to execute SQL. The fill functions take no connection argument, so the
    // pointer is never handed to them.
    static DatabaseSuite *suite;
};
DatabaseSuite *DominioTest::suite = nullptr;

// Runs each statement on the server three times: as stored, with a condition that is true for
// every row and with one that is false for every row. This catches a statement that is well placed
// as text but invalid as SQL.
TEST_F(DominioTest, EveryListRunsWithAndWithoutAFilter)
{
    // Rows in a few of the tables, so the filters below have something to remove.
    suite->Exec(u"INSERT INTO td_cus (codtab, cencus, cusati) VALUES (501, 'ADMINISTRATIVO', 'T');"
                " INSERT INTO td_cws (codtab, descws, cwsati, tipcws) VALUES (501, 'ERRO', 'T', 'A');"
                " INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom) VALUES (990501, 'COM', 'NATFRE', '0', 'VENDA')"_s);
    QComboBox combo;
    for (int n = 0; n < ListasDominio; ++n) {
        // Names the list in any failure inside the turn. A throw ends the whole test, so the lists
        // after the failing one are not tried.
        SCOPED_TRACE("lista " + std::to_string(n) + " " + TdmDominio::NomeLista(n).toStdString());
        ASSERT_NO_THROW(PreencheComboDominio(&combo, n));
        // The unfiltered count is the baseline for both filtered fills, so the test does not
        // depend on how many rows each table holds.
        const int todos = combo.count();
        // The condition must be accepted after either WHERE or AND and must remove nothing.
        ASSERT_NO_THROW(PreencheComboDominioFiltro(&combo, n, u"1 = 1"_s));
        EXPECT_EQ(combo.count(), todos);
        ASSERT_NO_THROW(PreencheComboDominioFiltro(&combo, n, u"1 = 0"_s));
        // A list with the mark has to come back empty, while one without it ignores the filter and
        // keeps its count. For a table with no rows both sides are 0 and the line proves little,
        // which is why rows are inserted first.
        EXPECT_EQ(combo.count(), TemMarca(n) ? 0 : todos);
    }
    // The fixed list is built in its own statement.
    PreencheComboDominio(&combo, 165);
    // No test inserts these entries. They come in order of description, not of code: "Preço do
    // Item" stands before "Rodapé do Cupom".
    EXPECT_EQ(Itens(combo), (QStringList{u"Bônus = BONUS"_s, u"Desconto na Venda = DESCONTO_VENDA"_s,
                                         u"Desconto no Item = DESCONTO_ITEM"_s, u"Preço do Item = PRECO_ITEM"_s,
                                         u"Rodapé do Cupom = RODAPE_CUPOM"_s}));
}

// Checks the finished entries, not the SQL: how descriptions are composed, which rows are marked "
// --> Desativado", which column becomes the code and how the rows are sorted.
TEST_F(DominioTest, ListsOfTheDeliveryScreensShowTheirRows)
{
    // Most tables get an active and an inactive row. The flag 'X' in td_cl3 and the empty one in
    // td_ccc show that anything tried here other than 'T' counts as inactive. The codusu values
    // are padded to six characters, and that padding reappears in the codes of list 55. The NCM of
    // '0300100' differs from the other two, so the filter on list 164 must drop it.
    suite->Exec(uR"(
        INSERT INTO td_cl1 (codtab, class1, cl1ati) VALUES (801, 'ZCAMA', 'T'), (802, 'ZBANHO', 'F');
        INSERT INTO td_cl2 (codtab, class2, cl2ati) VALUES (801, 'ZLENCOL', 'T');
        INSERT INTO td_cl3 (codtab, class3, cl3ati) VALUES (801, 'ZSOLTEIRO', 'X');
        INSERT INTO td_cl4 (codtab, class4, cl4ati) VALUES (801, 'ZALGODAO', 'T');
        INSERT INTO td_dep (codtab, desdep, depati) VALUES (801, 'ZMOVEIS', 'T'), (802, 'ZELETRO', 'F');
        INSERT INTO td_eti (codtab, deseti, etiati) VALUES (801, 'ZGONDOLA', 'T'), (802, 'ZANTIGA', 'F');
        INSERT INTO td_ser (codser, desser, serati) VALUES ('NE', 'NOTA ELETRONICA', 'T'), ('D1', 'MODELO D', 'F');
        INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('801', 'Loja Centro', 'T'), ('802', 'Depósito', 'F');
        INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES (801, 'VAREJO', 'T'), (802, 'ATACADO', 'F');
        INSERT INTO tt_usu (filusu, codusu, apeusu) VALUES ('801', '     7', 'ZULEICA'), ('801', '    12', 'ZAIRA');
        INSERT INTO td_nat (codtab, nature, natati) VALUES (801, 'ZVENDA', 'T'), (802, 'ZREMESSA', 'F');
        INSERT INTO td_ccc (codtab, desccc, cccati) VALUES (801, 'CORRENTE', 'T'), (802, 'POUPANCA', '');
        INSERT INTO td_reg (codtab, regiao, regati) VALUES (801, 'NORTE', 'T'), (802, 'SUL', 'F');
        INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, codstr, desdom) VALUES
          (990801, 'VEN', 'FLGNFE', '1', NULL, 'AUTORIZADA'), (990802, 'VEN', 'FLGNFE', '0', NULL, 'PENDENTE'),
          (990803, 'IVE', 'SITIPI', NULL, '99', 'OUTRAS'), (990804, 'IVE', 'SITIPI', NULL, '50', 'TRIBUTADA');
        INSERT INTO tt_enq (codenq, desenq) VALUES ('999', 'TRIBUTACAO NORMAL'), ('001', 'LIVROS');
        INSERT INTO tt_ces (codces, desces, cesati) VALUES ('2101900', 'LAMPADAS', 'T'), ('0100100', 'PECAS', 'F'),
          ('0300100', 'TINTAS', 'T');
        INSERT INTO tt_cesxncm (codces, codncm) VALUES ('2101900', '85395000'), ('0100100', '85395000'),
          ('0300100', '32081010');
    )"_s);
    // The entries are listed in the order the combo box must show them.
    struct Caso {
        int lista;
        QString filtro;
        QStringList itens;
    };
    // Lists 39 and 55 show the same users with different codes: 39 stores the name itself, 55
    // joins branch and padded user, so '801' and '    12' give "801    12". List 156 takes its
    // code from codchr and 158 from codstr. List 164 shows '0100100' as 01.001.00 but keeps the
    // plain digits as the code. Lists 83, 84 and 160 expect rows that no test here inserts, so the
    // database must already hold them.
    const Caso casos[] = {
        {0, u"CODTAB > 800"_s, {u"ZBANHO --> Desativado = 802"_s, u"ZCAMA = 801"_s}},
        {1, u"CODTAB > 800"_s, {u"ZLENCOL = 801"_s}},
        {2, u"CODTAB > 800"_s, {u"ZSOLTEIRO --> Desativado = 801"_s}},
        {3, u"CODTAB > 800"_s, {u"ZALGODAO = 801"_s}},
        {4, u"CODTAB > 800"_s, {u"ZELETRO --> Desativado = 802"_s, u"ZMOVEIS = 801"_s}},
        {5, u"CODTAB > 800 AND ETIATI = 'T'"_s, {u"ZGONDOLA = 801"_s}},
        {30, QString(), {u"D1 - MODELO D --> Desativado = D1"_s, u"NE - NOTA ELETRONICA = NE"_s}},
        {31, u"CODFIL > '800'"_s, {u"801 (Loja Centro) = 801"_s, u"802 (Depósito) --> Desativado = 802"_s}},
        {38, QString(), {u"ATACADO --> Desativado = 802"_s, u"VAREJO = 801"_s}},
        {39, u"FILUSU = '801'"_s, {u"ZAIRA = ZAIRA"_s, u"ZULEICA = ZULEICA"_s}},
        {55, u"FILUSU = '801'"_s, {u"ZAIRA = 801    12"_s, u"ZULEICA = 801     7"_s}},
        {60, u"CODTAB > 800"_s, {u"ZREMESSA --> Desativado = 802"_s, u"ZVENDA = 801"_s}},
        {73, QString(), {u"CORRENTE = 801"_s, u"POUPANCA --> Desativado = 802"_s}},
        {83, QString(), {u"Aberto = A"_s, u"Cancelado = C"_s, u"Entregue = E"_s, u"Fechado = F"_s}},
        {83, u" CODCHR IN ('A','F') "_s, {u"Aberto = A"_s, u"Fechado = F"_s}},
        {84, u" CODCHR IN ('A','F','N','P','O') "_s,
         {u"Aberto = A"_s, u"Em Falta = F"_s, u"Encomendado = O"_s, u"Não Separar = N"_s, u"Separado = P"_s}},
        {84, u" CODCHR IN ('D','C') "_s, {u"Cancelado = C"_s, u"Devolver = D"_s}},
        {84, u" CODCHR IN ('A','D','F','N','P') "_s,
         {u"Aberto = A"_s, u"Devolver = D"_s, u"Em Falta = F"_s, u"Não Separar = N"_s, u"Separado = P"_s}},
        {85, QString(), {u"NORTE = 801"_s, u"SUL --> Desativado = 802"_s}},
        {156, u"CODARQ = 'VEN' AND NOMCPO = 'FLGNFE' AND CODTAB > 990800"_s, {u"0 - PENDENTE = 0"_s, u"1 - AUTORIZADA = 1"_s}},
        {158, u"CODARQ = 'IVE' AND NOMCPO = 'SITIPI' AND CODTAB > 990800"_s, {u"50 - TRIBUTADA = 50"_s, u"99 - OUTRAS = 99"_s}},
        {160, QString(), {u"MANHÃ = M"_s, u"NOITE = N"_s, u"TARDE = T"_s}},
        {161, QString(), {u"001 - LIVROS = 001"_s, u"999 - TRIBUTACAO NORMAL = 999"_s}},
        {164, u"CXN.CODNCM = '85395000'"_s,
         {u"01.001.00 - PECAS --> Desativado = 0100100"_s, u"21.019.00 - LAMPADAS = 2101900"_s}},
    };
    // The same combo box serves all the cases, so a fill that failed to clear the previous entries
    // would show up in the next comparison.
    QComboBox combo;
    for (const Caso &c : casos) {
        PreencheComboDominioFiltro(&combo, c.lista, c.filtro);
        EXPECT_EQ(Itens(combo), c.itens) << "lista " << c.lista << " filtro " << c.filtro.toStdString();
        // Qt makes the first item current when it is added to an empty combo box, so the fill has
        // to undo that; otherwise a screen would appear to have a choice nobody made.
        EXPECT_EQ(combo.currentIndex(), -1);
    }

    // The code is the item's value: a screen chooses and reads the row by its code.
    PreencheComboDominio(&combo, 31);
    // With nothing chosen the value is empty, not the code of the first row.
    EXPECT_EQ(ValorComboDominio(&combo), QString());
    // The choice is made by code, not by position or text, and an inactive row can still be
    // chosen, so a record holding an old code can be shown.
    DefineValorComboDominio(&combo, u"802"_s);
    EXPECT_EQ(ValorComboDominio(&combo), u"802"_s);
    EXPECT_EQ(combo.currentText(), u"802 (Depósito) --> Desativado"_s);
    // Filling again clears the previous entries first.
    PreencheComboDominioFiltro(&combo, 31, u"CODFIL = '801'"_s);
    EXPECT_EQ(Itens(combo), QStringList{u"801 (Loja Centro) = 801"_s});
}

// A grid's drop-down shows what a combo box of the same list shows, and stores the same codes.
TEST_F(DominioTest, AGridDropDownTakesTheEntriesOfTheList)
{
    // One active and one inactive branch, so the comparison covers the " --> Desativado" suffix as
    // well.
    suite->Exec(u"INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('811', 'Loja Sul', 'T'), ('812', 'Galpão', 'F')"_s);
    QComboBox combo;
    for (int lista : {31, 83}) {
        PreencheComboDominio(&combo, lista);
        const QList<QPair<QString, QVariant>> itens = ItensListaDominio(lista);
        // Stops the test when the sizes differ, because the loop below would otherwise read past
        // the end of the shorter list.
        ASSERT_EQ(itens.size(), combo.count()) << "lista " << lista;
        for (int i = 0; i < combo.count(); ++i) {
            EXPECT_EQ(itens.at(i).first, combo.itemText(i)) << "lista " << lista;
            // Compares the variants themselves, not their texts, so a code stored as a number on
            // one side and as a string on the other would differ.
            EXPECT_EQ(itens.at(i).second, combo.itemData(i)) << "lista " << lista;
        }
    }
    // The loop above would also pass if both sides were empty or wrong in the same way; these two
    // entries tie the result to the rows just inserted.
    const QList<QPair<QString, QVariant>> filiais = ItensListaDominio(31);
    EXPECT_TRUE(filiais.contains({u"811 (Loja Sul)"_s, QVariant(u"811"_s)}));
    EXPECT_TRUE(filiais.contains({u"812 (Galpão) --> Desativado"_s, QVariant(u"812"_s)}));
}

// A screen fills its lists again at every showing: the code chosen before stays chosen while
// the list still has it, and a list refilled with nothing chosen has nothing chosen.
TEST_F(DominioTest, AListFilledAgainKeepsTheChosenCode)
{
    suite->Exec(u"INSERT INTO td_fil (codfil, nomfil, filati)"
                " VALUES ('821', 'Loja Leste', 'T'), ('822', 'Loja Oeste', 'T')"_s);
    QComboBox combo;
    // The first refill finds an empty combo box, with no earlier choice to restore.
    RepreencheComboDominio(&combo, 31);
    EXPECT_EQ(combo.currentIndex(), -1);
    // The count is kept instead of a fixed number because td_fil may hold branches other than the
    // two inserted here.
    const int itens = combo.count();
    DefineValorComboDominio(&combo, u"822"_s);
    RepreencheComboDominio(&combo, 31);
    // The same count shows that the refill replaced the entries and did not append them a second
    // time.
    EXPECT_EQ(combo.count(), itens);
    EXPECT_EQ(ValorComboDominio(&combo), u"822"_s);
    // Removes the chosen branch behind the combo box, which knows nothing of it until the next
    // refill.
    suite->Exec(u"DELETE FROM td_fil WHERE codfil = '822'"_s);
    RepreencheComboDominio(&combo, 31);
    EXPECT_EQ(combo.count(), itens - 1);
    // A code that has gone leaves nothing chosen; the choice must not slide to a neighbouring row.
    EXPECT_EQ(combo.currentIndex(), -1);
}

// Lists 29, 71, 72 and 122 carry their own WHERE after the mark. Here the rows returned prove that
// both conditions apply, where the earlier test compares only the text.
TEST_F(DominioTest, AFilterJoinsTheOwnConditionOfListsThatHaveTheirMarkFirst)
{
    // Each table has a row that the list's own condition must reject: 703 in td_cus is inactive,
    // and 990703 belongs to 'VEN' and not 'COM'. In td_cws, type 'A' belongs to both lists, 'S'
    // only to 71 and 'W' only to 72. Existing COM/NATFRE rows are deleted first because the last
    // case runs list 122 without a filter and expects exactly two entries.
    suite->Exec(uR"(
        INSERT INTO td_cus (codtab, cencus, cusati) VALUES (701, 'ADM', 'T'), (702, 'COMERCIAL', 'T'), (703, 'EXTINTO', 'F');
        INSERT INTO td_cws (codtab, descws, cwsati, tipcws) VALUES (701, 'AMBOS', 'T', 'A'), (702, 'CHAMADO', 'F', 'S'),
          (703, 'FLUXO', 'T', 'W');
        DELETE FROM tt_dom WHERE codarq = 'COM' AND nomcpo = 'NATFRE';
        INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom) VALUES (990701, 'COM', 'NATFRE', '0', 'VENDA'),
          (990702, 'COM', 'NATFRE', '1', 'COMPRA'), (990703, 'VEN', 'NATFRE', '2', 'OUTRA TABELA');
    )"_s);
    struct Caso {
        int lista;
        QString filtro;
        QStringList itens;
    };
    // With CODTAB > 700, list 71 gives AMBOS and CHAMADO, the latter marked inactive because the
    // list limits the type and not the flag; adding CWSATI = 'T' leaves only AMBOS. List 29 never
    // shows EXTINTO, although its code 703 passes the filter.
    const Caso casos[] = {
        // Active cost centres only, whatever the filter.
        {29, u"CODTAB > 700"_s, {u"ADM = 701"_s, u"COMERCIAL = 702"_s}},
        {29, u"CODTAB > 701"_s, {u"COMERCIAL = 702"_s}},
        {71, u"CODTAB > 700"_s, {u"AMBOS = 701"_s, u"CHAMADO --> Desativado = 702"_s}},
        {71, u"CWSATI = 'T' AND CODTAB > 700"_s, {u"AMBOS = 701"_s}},
        {72, u"CODTAB > 700"_s, {u"AMBOS = 701"_s, u"FLUXO = 703"_s}},
        {122, u"CODCHR <> '1'"_s, {u"0 - VENDA = 0"_s}},
        {122, QString(), {u"0 - VENDA = 0"_s, u"1 - COMPRA = 1"_s}},
    };
    QComboBox combo;
    for (const Caso &c : casos) {
        ASSERT_NO_THROW(PreencheComboDominioFiltro(&combo, c.lista, c.filtro)) << "lista " << c.lista;
        EXPECT_EQ(Itens(combo), c.itens) << "lista " << c.lista << " filtro " << c.filtro.toStdString();
    }
}

// A fill that throws must leave the combo box empty and the stored statement as it was, so that a
// later fill does not inherit the bad filter.
TEST_F(DominioTest, AFailedFillLeavesNoEntriesAndNoFilterBehind)
{
    QComboBox combo;
    // Starts with one entry so that the failing fill has something to clear.
    PreencheComboDominioFiltro(&combo, 83, u"CODCHR = 'A'"_s);
    ASSERT_EQ(Itens(combo), QStringList{u"Aberto = A"_s});
    // A filter naming a column the table lacks fails on the server.
    EXPECT_THROW(PreencheComboDominioFiltro(&combo, 83, u"NAOEXISTE = 1"_s), EDatabaseError);
    // The earlier "Aberto" entry must not survive, or the screen would show rows from a different
    // filter.
    EXPECT_EQ(combo.count(), 0);
    // The next fills start from the stored statement, not from the failed one.
    PreencheComboDominio(&combo, 83);
    // Four entries are the whole list: Aberto, Cancelado, Entregue and Fechado. One entry would
    // mean the first filter was still in force, and a throw would mean the failed one was.
    EXPECT_EQ(combo.count(), 4);
    PreencheComboDominioFiltro(&combo, 83, u"CODCHR = 'F'"_s);
    EXPECT_EQ(Itens(combo), QStringList{u"Fechado = F"_s});
    // The same for a list whose filter joins its own WHERE.
    EXPECT_THROW(PreencheComboDominioFiltro(&combo, 29, u"NAOEXISTE = 1"_s), EDatabaseError);
    EXPECT_NO_THROW(PreencheComboDominio(&combo, 29));
}

TEST_F(DominioTest, ANumberOutsideTheListsIsRefused)
{
    QComboBox combo;
    // One number below the range, the first one above it and one far above.
    for (int lista : {-1, ListasDominio, 255}) {
        // Filled again at each turn because the refused call empties the combo box; without this
        // the final check would have nothing to prove after the first number.
        PreencheComboDominio(&combo, 83);
        ASSERT_GT(combo.count(), 0);
        try {
            PreencheComboDominioFiltro(&combo, lista, u"1 = 1"_s);
            ADD_FAILURE() << "lista " << lista << " aceita";
        } catch (const EDatabaseError &e) {
            // The message names the refused number and spells out the limit 165, so adding a list
            // means changing this text along with ListasDominio.
            EXPECT_EQ(e.Message(), u"Lista de domínio inexistente: %1. As listas vão de 0 a 165."_s.arg(lista));
        }
        // A refused number clears the old entries just as a failed query does.
        EXPECT_EQ(combo.count(), 0);
    }
}

// A filter is plain SQL text, so a value placed in it has to go through QuotedStr. Each name tried
// must find its own row and no other.
TEST_F(DominioTest, ValuesQuotedThroughQuotedStrCannotBreakTheFilter)
{
    // Doubled quotes are SQL for one quote inside a string: the stored names are D'AVILA, HORA:10
    // and X' OR '1'='1.
    suite->Exec(u"INSERT INTO tt_usu (filusu, codusu, apeusu) VALUES ('901', '     1', 'D''AVILA'),"
                " ('901', '     2', 'HORA:10'), ('901', '     3', 'X'' OR ''1''=''1')"_s);
    QComboBox combo;
    // The first name has a quote inside it and the second a colon, which SQL layers with named
    // parameters could take for the start of one. The third, put between quotes without doubling
    // its own, would turn the filter into APEUSU = 'X' OR '1'='1' and return every user.
    for (const QString &apelido : {u"D'AVILA"_s, u"HORA:10"_s, u"X' OR '1'='1"_s}) {
        PreencheComboDominioFiltro(&combo, 39, u"APEUSU = "_s + QuotedStr(apelido));
        // List 39 uses the name as both text and code, so the same string is expected on each side
        // of the equals sign.
        EXPECT_EQ(Itens(combo), QStringList{apelido + u" = "_s + apelido});
    }
}

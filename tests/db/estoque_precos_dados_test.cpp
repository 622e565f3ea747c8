// The database of the stock, inventory, pricing and product work: the tables, columns and keys
// the screens read, the Oracle-style SQL they write, the inventory's creation time and numbers,
// the batch identity, the grade reference of collector readings, the queue of supplier-tax
// recalculations, the price views, the expanded sales suggestions, what goes with a removed
// grade item, the psychological price and the characteristic tree.
#include "dbtest.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/outrasessao.h"

#include <gtest/gtest.h>
#include <cmath>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The database is static, so it is built once for the class and the tests share it. Rows one test
// leaves are seen by the next, which is why several tests delete or put back what they changed.
// G() and D() are two connections to that database and play two stations: locks, open transactions
// and USERENV('SESSIONID') belong to a session, so one connection could not show how they meet.
class EstoquePrecos : public ::testing::Test {
protected:
    // Runs once, before the first test of the class. A statement that throws here leaves the tests
    // without their common rows, so rows that only one test needs are better inserted in that
    // test.
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(u"estoque_precos"_s);
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        // The barcodes cover the forms a reading can take: a 13-digit code, a 13-digit code that
        // starts with zero, an 8-digit code that starts with zeros, and 7891000000099 on two
        // items, which therefore stands for neither. The needle's reference '000042' does the same
        // for references with leading zeros.
        // CollectorCodesStandForTheGradeReferenceOfTheMatchingRule depends on each of these rows.
        suite_->Exec(uR"SQL(
INSERT INTO tt_usu (filusu, codusu, apeusu) VALUES ('001', '     9', 'CONTADOR');
INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra) VALUES ('001', '  178', 'AGULHA', 'AGU', 2);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '  178', 100, 100, '000042');
INSERT INTO td_ean (codtab, desean) VALUES (1, 'EAN');
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) VALUES
  ('001', '7891000000017', '001', '  174', 2, 11, 1),
  ('001', '0789100000012', '001', '  174', 2, 12, 1),
  ('001', '00012345', '001', '  177', 100, 31, 1),
  ('001', '7891000000099', '001', '  174', 1, 11, 1),
  ('001', '7891000000099', '001', '  174', 1, 12, 1);
)SQL"_s);
    }
    static void TearDownTestSuite()
    {
        // The pointer is cleared after the delete, so a use after the suite has ended meets a null
        // pointer and not a freed object.
        delete suite_;
        suite_ = nullptr;
    }
    static Connection &G() { return suite_->Geral(); }
    static Connection &D() { return suite_->Db(); }
    // The name lets OutraSessao open one more connection to this same database, on which a
    // statement can block while the test goes on with G() and D().
    static QString Banco() { return suite_->Name(); }

    // The SQLSTATE of a statement that must fail (empty when it ran).
    static QString Estado(Connection &c, const QString &sql)
    {
        // Only a database error becomes a state; another exception leaves the helper and fails the
        // test. An accepted statement gives an empty text, so a comparison with a state such as
        // 23505 fails as well. Call it outside an explicit transaction: after an error PostgreSQL
        // refuses every further statement of that transaction until it is rolled back.
        try {
            dbtest::Executa(c, sql);
        } catch (const EDatabaseError &e) {
            return e.SqlState();
        }
        return {};
    }
    static DatabaseSuite *suite_;
};
// A static data member that is not inline needs this one definition outside the class. It stays
// null until SetUpTestSuite runs.
DatabaseSuite *EstoquePrecos::suite_ = nullptr;

// The columns of a table or view (lower case), from the catalogue.
QStringList Colunas(Connection &c, const QString &tabela)
{
    // The name must be given in lower case, as the catalogue stores unquoted names. An unknown
    // table gives an empty list and no error, so callers have to check for that. The order is the
    // order of declaration, which the check of tv_cxg relies on.
    return dbtest::Coluna(c, u"SELECT column_name::text FROM information_schema.columns"
                     " WHERE table_schema = current_schema() AND table_name = :t::text ORDER BY ordinal_position"_s,
                  {{u"t"_s, tabela}});
}

// The columns of a table's primary key, in key order.
QString ChavePrimaria(Connection &c, const QString &tabela)
{
    // conkey is an array of column numbers in key order; WITH ORDINALITY keeps the position, so
    // the names are joined in the order of the key and not of the table. A table without a primary
    // key gives NULL, read as an empty text, while a table that does not exist makes the regclass
    // cast fail.
    return dbtest::Valor(c, u"SELECT string_agg(a.attname, ',' ORDER BY k.i) FROM pg_constraint con"
                    " CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(col, i)"
                    " JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col"
                    " WHERE con.contype = 'p' AND con.conrelid = :t::text::regclass"_s,
                 {{u"t"_s, tabela}})
        .toString();
}

// The rows of the queue, "origem|regist", sorted; the queue is emptied.
QStringList Fila(Connection &c)
{
    // The rows are read before they are deleted, so each call returns what was queued since the
    // last one. Sorting on the whole text gives a fixed order when one statement queues two
    // entries, as a changed key does.
    const QStringList r = dbtest::Coluna(c, u"SELECT origem || '|' || regist FROM tm_ifc ORDER BY 1"_s);
    dbtest::Executa(c, u"DELETE FROM tm_ifc"_s);
    return r;
}

// The column list the price formation's search selects from its view: the work row's columns,
// those the view adds, and those the calculator reads.
const char *const kColunasFormacao =
    "CODFIL SEQUEN CODSER SUBSER NUMNOT NUMITE DOCUME DATOPE DATCMP ATU_EM OBSERV ROW_NUM ALTERADO "
    "FILMAT CODMAT CODCOR CODTAM REFPRO DESMAT ESPMAT ITEDIV ITESUB ORDDIV ORDSUB FILFOR CODFOR NOMCLI ULTNOM "
    "QTDMOV VLRMOV VLRUNI VLRFRE VLRSEG IPICOM ICMCOM VLRSUB VLRTOT DESCON OUTTAX VLRLIQ "
    "DESITE IPIITE ICMITE SUBITE FREITE SEGITE TAXITE VLRICM VLRIPI COMPIS COMCOF VLR_COMPIS VLR_COMCOF VLR_PISCOF "
    "PISCOFINS ICMFRE ALIFRE PICFRE ST_FRE ICMSRE RESICM PAUTAF AFICUS ACRFIN CUSAQS CUSREP PERDIF PERTOT "
    "VENPIS VENCOF PERSOC PERIVE PERCOM PEROPE PEROPEFIX PERENC PERIRE "
    "VLR_VENPIS VLR_VENCOF VLRSOC VLRIVE VLRCOM VLROPE VLROPEFIX VLRENC VLRIRE CUSFIN PARVLR PARIPI PARICM PARSUB "
    "PARFRE PARTAX PARSEG PARDES PAR_PISCOF PAR_VENPIS PAR_VENCOF PARCTS PARIVE PARCOM PAROPE PARIRE PARAQS "
    "PERLUC VLRLUC PRECAL PREATU DIFPRE LUCATU EDPERLUC EDPRECAL MARKUP MARKUPCAL VLRMRK PRESUG ACASUG PREPSI "
    "UF_FOR DEPART CLASS1 CLASS2 CLASS3 CLASS4 MVACOM SUBFED MARGEM PARMAR PERSOC_R PERIRE_R ALIINT PARALI SUBTRI "
    "VLRPRE OUTDES DESPAR OUTRAS PAROUT VLRRET_ITE VLRRET_UNI VLRRET_PAR FILPRE CODPRE VAREJO DESPRE CODNCM TIPMPB "
    "ORIPRO REGTRI TIPLUC PARDESESP VLRDESESP ALIICMAGR VLRICMAGR PARICMAGR PISFRE PFRPIS PSTFRE ATUCUS MULTIP "
    "ULTELA DIAELA CODMOE PRECOV APRBON PARAPRBON GRA_DATFPV GRA_FILCOM GRA_SEQCOM GRA_ITECOM TPR_SIGNAT "
    "PAR_COMPIS PAR_COMCOF PERIVE_PERTOT";

} // namespace

// The expectations are compared with the server's catalogue, not with the schema files, so the
// test sees the tables as they really are after all scripts have run. Extra columns are accepted;
// a missing column or a different primary key is not.
TEST_F(EstoquePrecos, TablesCarryEveryColumnAndKeyTheScreensRead)
{
    // A null chave skips the key check. An empty colunas still demands that the table exists. The
    // order of the columns does not matter, but the key must be written in its own order,
    // separated by commas without blanks.
    struct Caso { const char *tabela; const char *chave; const char *colunas; };
    const Caso casos[] = {
        {"tt_inv", "codfil,sequen", "titinv filcri codcri datcri filenc codenc datenc flgest codmul"},
        {"tt_iin", "codfil,sequen,numite",
         "filmat codmat codcor codtam qtdest reserv conpri conseg conter conqua conult"},
        {"td_col", "codtab",
         "nomcol colati delimi iniref fimref iniqtd fimqtd colref colqtd header footer sepdec qtddec zeresq"},
        {"tw_iin", nullptr, "userid refpro codfil conult zeresq refgra"},
        {"tt_out", "codexp,codtab", "sqlout"},
        {"tt_ifc", "filmat,codmat,codcor,codtam,filfor,codfor,uf_ori,filcmp",
         "outtax vlrfre vlrseg basipi vlripi vlripifre basicm vlricm bas_st vlr_st pericm lucmva desrat redicm"},
        {"tm_ifc", nullptr, "origem regist flgest userid"},
        {"td_mpb", "codtab", "desmpb vlrmax mpbati"},
        {"tt_mpb", "codtab", ""},
        {"td_det", "codtab", "paidet desdet usodet orddet"},
        {"td_crt", "codtab", "coddet descrt usodet tipcrt mincrt maxcrt deccrt nn_crt ordcrt"},
        {"td_lcr", nullptr, "codcrt desles ordlis"},
        {"tt_crtxpro", "filmat,codmat,codcrt", "descrt tipcrt usodet"},
        {"tt_crtxgra", "filmat,codmat,codcor,codtam,codcrt", "descrt tipcrt usodet"},
        {"tt_crtxcli", "filcli,codcli,codcrt", "descrt tipcrt usodet"},
        {"tt_crtxend", "filcli,codcli,filend,numend,codcrt", "descrt tipcrt usodet"},
        {"tt_ncm", "codncm", "nomncm nivncm flgati codext filmat codmat"},
        {"tt_usu", "filusu,codusu", "apeusu filatv mindat maxdat signat"},
        {"tt_gra", "filmat,codmat,codcor,codtam", "filcom seqcom itecom datfpv prepsi mvacom pesbru"},
        {"tt_ctt", nullptr, "filmat codmat codcor codtam"},
        {"tt_ict", nullptr, "filmat codmat codcor codtam"},
        {"td_ina", "codtab", "desina inaati usoina"},
        {"tv_sbt", nullptr, "estado codmar margem"},
        {"td_mul", "codtab", "desmul mulati sugest"},
        {"tt_frp", "codfre,codreg,codpes", "vlrfre"},
        {"tr_cxg", nullptr, "filmat codmat codcor codtam filcxg codcxg corcxg tamcxg"},
        {"tt_lot", "codfil,sequen",
         "filmat codmat codcor codtam filfor codfor numlot tonali tamanh datval qtdini qtdest flgpon peraba lotati "
         "datinc atu_em"},
        // the sale items: the columns a split divides or copies, the optional features' columns
        {"tt_ive", "codfil,sequen,numite",
         "qtdfut signat fillot seqlot filmat codmat codcor codtam qtdmov vlrmov vlrdes vlruni qtdpen qtd_cm "
         "flgfut sitmov sitkit lanest codmul tippro vincul icmtip tip001 dummy filres filvdd codvdd ven_dathor natfis "
         "numori iteori filori embori embqtd filoip seqoip numext export impkit comiss vlr_cm vlrcmg cusrep_frefis "
         "basicm basipi vlricm vlripi basiss baspis vlrpis bascof vlrcof basubs substt outtax vlrsim vlrliqrat vlribp "
         "desrat vlrfre vlrseg vlrsoc vlrope vlropefix vlrluc iseicm outicm desicm vlrflx vlraba vlribpfed vlribpest "
         "vlribpmun vlrcomsug basipical vlripical vlricmfcp vlricmdes vlricmori basicmdes bas_ii vlr_ii vlradu "
         "vlrpiscre vlrcofcre vlrant vlrafr vlrdif vlrpisret vlrcofret vlrsocret bascofret basfcp vlrfcp basfcp_st "
         "vlrfcp_st basfcp_ret vlrfcp_ret vlricm_com alicofvlr alipisvlr vlr001 vlr002 vlrirr vlriss comind subfre "
         "bas_st_com vlr_st_com cusmed_fis cussim vlrfildes redsub icmint qtdmpb tax001 tax002 redite sitpis sitcof "
         "perpis percof taxicm taxipi taxiss taxirr vlrori codcst sitipi indrep codori alisim calsub penatu mvaven "
         "codean cuspro perluc cusmar itefis frmpre codces codenq traimp numadi seqmer codfci ipitra perfcpdes "
         "perparicm icmintdes taxicmdes taxipical perpiscre percofcre perdif taxpisret taxcofret taxsocret perfcp "
         "percon_st perfcp_st perfcp_ret substt_fut redefe perefe basefe vlrefe"},
        // the DAV items: the columns a split divides or copies
        {"tt_ior", "codfil,tipped,numped,numite",
         "filend numend ordite filive seqive numive filmat codmat codcor codtam tipent filres codmul fillot seqlot "
         "qtdite qtdent vlrite vlrcus vlrpgt flgest entreg atu_em vlrfre basicm vlricm bassub vlrsub iseicm desrat "
         "vlrseg basipi vlripi vlripifre vlrfreori vlraba baspis bascof vlrpis vlrcof vlrirr vlrsoc vlrcom vlrope "
         "vlropefix vlrluc desicm descon basstc vlrstc vlrmcp vlrmco qtdori permcp permco peripi qtdpre filfor codfor "
         "preuni result vlrent numfor montar phomar photip phoiso phoout promoc filpar codpar tippar filusu codusu "
         "aplica repete period diadur codamb fildou seqdou fileqp seqeqp filori tipori numori iteori tippgt filrct "
         "seqrct mvaven taxicm taxsub redicm redsub subfre filili seqili numili icmtip cuspro perluc cusmar perent "
         "ecfven prosug tipdet garant serite codter observ cooven peropefix subtsf"},
    };
    for (const Caso &k : casos) {
        const QString tabela = QString::fromLatin1(k.tabela);
        const QStringList existentes = Colunas(G(), tabela);
        // For a table listed without columns, such as tt_mpb, the loop below has nothing to check,
        // so this line is what reports the table as missing. For the others it tells a missing
        // table from missing columns.
        EXPECT_FALSE(existentes.isEmpty()) << k.tabela;
        // Splitting an empty text would otherwise give one empty name, and the test would look for
        // a column called "".
        for (const QString &col : QString::fromLatin1(k.colunas).split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(existentes.contains(col)) << k.tabela << "." << col.toStdString();
        if (k.chave)
            EXPECT_EQ(ChavePrimaria(G(), tabela), QString::fromLatin1(k.chave)) << k.tabela;
    }
    // the work rows of the price formation hold every column of its update statement
    const QStringList fpv = Colunas(G(), u"tw_fpv"_s);
    // The list is in upper case for the search and is lowered here to match the catalogue. The
    // names in the exclusion list come from the view and not from the work row, so they are not
    // demanded of tw_fpv; a column added to kColunasFormacao has to exist in the table or be added
    // to that exclusion list. The pieces of the constant are joined by single blanks, so the split
    // gives no empty name.
    for (const QString &col : QString::fromLatin1(kColunasFormacao).toLower().split(u' '))
        if (!QStringList{u"filpre"_s, u"codpre"_s, u"varejo"_s, u"despre"_s, u"regtri"_s, u"tipluc"_s, u"multip"_s,
                         u"codmoe"_s, u"precov"_s, u"tpr_signat"_s, u"depart"_s, u"class1"_s, u"class2"_s,
                         u"class3"_s, u"class4"_s, u"subfed"_s, u"codncm"_s, u"tipmpb"_s, u"oripro"_s, u"mvacom"_s,
                         u"gra_datfpv"_s, u"gra_filcom"_s, u"gra_seqcom"_s, u"gra_itecom"_s}
                 .contains(col))
            EXPECT_TRUE(fpv.contains(col)) << "tw_fpv." << col.toStdString();
    // the suggestion view delivers exactly the eight columns of the summary, in its order
    EXPECT_EQ(Colunas(G(), u"tv_cxg"_s).join(u' '), u"filmat codmat codcor codtam filcxg codcxg corcxg tamcxg"_s);
}

// Each expression is evaluated by the server and compared as text, so a function that is missing,
// or that resolves to another overload, fails on its own row with the expression in the message.
TEST_F(EstoquePrecos, OracleStyleSqlOfTheScreensRuns)
{
    struct Caso { const char *expressao; const char *esperado; };
    // Some results need working out. In 'D WW' the weekday counts from Sunday as 1, so 5 is a
    // Thursday, and the week counts blocks of seven days from the start of the year: day 64 gives
    // (64 - 1) / 7 + 1 = 10. LENGTH counts characters, so 'ação' is 4 although it takes six bytes
    // in UTF-8. connectby returns its start row even without children, so 1 means that group 1 has
    // none yet; CharacteristicTreeReadsThroughTheTreeQuery adds one and must stay after this test.
    const Caso casos[] = {
        {"(SELECT dummy FROM dual)", "X"},
        {"USERENV('SESSIONID') = pg_backend_pid()", "true"},
        {"Agora() = date_trunc('second', Agora())", "true"},
        {"to_char(ADD_DAY(TO_DATE('28/02/2026 10:30:00', 'DD/MM/YYYY HH24:MI:SS'), 1), 'DD/MM/YYYY HH24:MI:SS')",
         "01/03/2026 10:30:00"},
        {"nvlz(0::numeric, 7)", "7"},
        {"nvlz(NULL::numeric, 7)", "7"},
        {"nvlz(3::numeric, 7)", "3"},
        {"to_char(TRUNC(TO_DATE('05/03/2026 17:45:00', 'DD/MM/YYYY HH24:MI:SS')), 'DD/MM/YYYY HH24:MI:SS')",
         "05/03/2026 00:00:00"},
        {"TO_CHAR('F')", "F"},
        {"TO_NUMBER('12.5')", "12.5"},
        {"INITCAP('camisa polo')", "Camisa Polo"},
        {"LENGTH('ação')", "4"},
        {"'[' || TRIM('  a ') || LTRIM('  b') || RTRIM('c  ') || ']'", "[abc]"},
        {"to_char(TO_DATE('05/03/2026', 'DD/MM/YYYY'), 'D WW')", "5 10"},
        {"to_char(TO_DATE('05/03/2026', 'DD/MM/YYYY'), 'MON/YYYY')", "MAR/2026"},
        {"COALESCE(NULL::text, '') || 'a'", "a"},
        {"(SELECT count(*) FROM connectby('td_det', 'codtab', 'paidet', '1', 0) AS t(codtab int, paidet int, nivel int))",
         "1"},
        {"(1, 2) IN (SELECT 1, 2) AND (3, 4) NOT IN (SELECT 1, 2)", "true"},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(dbtest::Texto(G(), QString::fromUtf8(k.expressao)), QString::fromUtf8(k.esperado)) << k.expressao;
    // a statement evaluated the way the program runs its database routines
    EXPECT_EQ(dbtest::Valor(G(), u"select nvlz(0::numeric, 2);"_s).toString(), u"2"_s);
}

// Checks who supplies the creation time in three cases: the column left out, sent as NULL, and
// sent with a value. Then come the rules on items and the drawing of numbers by two sessions.
TEST_F(EstoquePrecos, InventoryGetsTheServerTimeAndDistinctNumbers)
{
    // Both limits are read from the server, so a difference between its clock and the station's
    // cannot fail the test. Agora() has whole seconds, so the limits and the stored time may all
    // be equal; the comparison below has to include both ends.
    const QDateTime antes = dbtest::Valor(G(), u"SELECT Agora()"_s).toDateTime();
    dbtest::Executa(G(), u"INSERT INTO TT_INV (CODFIL, SEQUEN, TITINV, FILCRI, CODCRI, FLGEST, CODMUL) "
                 "VALUES ('001', '        90', 'GERADO', '001', '     9', 'A', NULL)"_s);
    // A column default applies only when the column is left out, and an explicit NULL overrides
    // it. This row therefore needs more than a default to get its time.
    dbtest::Executa(G(), u"INSERT INTO TT_INV (CODFIL, SEQUEN, TITINV, DATCRI, FLGEST) VALUES ('001', '        91', 'NULO', NULL, 'A')"_s);
    dbtest::Executa(G(), u"INSERT INTO TT_INV (CODFIL, SEQUEN, TITINV, DATCRI, FLGEST) "
                 "VALUES ('001', '        92', 'DADO', '2026-01-02 03:04:05', 'A')"_s);
    const QDateTime depois = dbtest::Valor(G(), u"SELECT Agora()"_s).toDateTime();
    for (const char *seq : {"        90", "        91"}) {
        const QDateTime datcri = dbtest::Valor(G(), u"SELECT datcri FROM tt_inv WHERE sequen = :s::text"_s,
                                       {{u"s"_s, QString::fromLatin1(seq)}})
                                     .toDateTime();
        EXPECT_TRUE(datcri >= antes && datcri <= depois) << seq << " " << datcri.toString().toStdString();
    }
    // A creation time that the writer does send is kept as it was sent.
    EXPECT_EQ(dbtest::Texto(G(), u"(SELECT datcri::text FROM tt_inv WHERE sequen = '        92')"_s), u"2026-01-02 03:04:05"_s);
    // a state the inventory does not know is refused; an item goes with a grade item of its
    // inventory, once
    EXPECT_EQ(Estado(G(), u"UPDATE tt_inv SET flgest = 'X' WHERE sequen = '        90'"_s), u"23514"_s);
    // The first item goes in. The second has another numite, so the primary key would let it pass;
    // 23505 shows that the grade item is unique within its inventory as well. The third names
    // inventory 99, which does not exist, and 23503 is the state of a broken foreign key.
    dbtest::Executa(G(), u"INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest) "
                 "VALUES ('001', '        90', 1, '001', '  174', 1, 11, 4)"_s);
    EXPECT_EQ(Estado(G(), u"INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam) "
                          "VALUES ('001', '        90', 2, '001', '  174', 1, 11)"_s),
              u"23505"_s);
    EXPECT_EQ(Estado(G(), u"INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam) "
                          "VALUES ('001', '        99', 1, '001', '  174', 1, 12)"_s),
              u"23503"_s);

    // two stations drawing inventory numbers at once, neither committed, get different ones
    const QString proximo = u"SELECT CAST(NextVal('SqInv') AS VARCHAR(10)) as SEQUEN"_s;
    // Both transactions stay open while the numbers are drawn, and a single thread drives them.
    // Numbers handed out under a lock held until commit would leave D() waiting for a commit that
    // this thread could never reach.
    G().StartTransaction();
    D().StartTransaction();
    const QString a = dbtest::Valor(G(), proximo).toString(), b = dbtest::Valor(D(), proximo).toString();
    // G() draws again after D(), so the test also covers a session that goes on after another has
    // taken a number, and not only the first number of each.
    const QString a2 = dbtest::Valor(G(), proximo).toString();
    // A rollback does not return numbers to a sequence: those drawn here are lost, which leaves
    // gaps but never gives a number twice.
    G().Rollback();
    D().Rollback();
    EXPECT_NE(a, b);
    EXPECT_NE(a2, a);
    EXPECT_NE(a2, b);
}

// One station inserts a batch and keeps its transaction open, and a second connection tries to
// insert the same batch under another number. The second has to wait, since the outcome depends on
// the first, and must then fail without leaving a batch or a quantity row.
TEST_F(EstoquePrecos, ABatchIdentityIsRegisteredOnceWithOrWithoutSupplier)
{
    struct Caso { const char *nome; const char *fornecedor; };
    // The case without supplier matters because an ordinary unique key treats NULLs as different
    // from each other and would accept the batch twice. The two cases do not collide with one
    // another, although both use 'L-77', because the supplier is part of the identity.
    const Caso casos[] = {{"com fornecedor", "'001', '     1'"}, {"sem fornecedor", "NULL, NULL"}};
    int n = 0;
    for (const Caso &k : casos) {
        // Two numbers for each case: n = 0 gives 700 and 701, n = 1 gives 702 and 703. The field
        // width of 10 pads them with blanks on the left, the form in which sequen is stored.
        const QString seqA = u"%1"_s.arg(700 + 2 * n, 10), seqB = u"%1"_s.arg(701 + 2 * n, 10);
        ++n;
        // The batch and its quantity row are sent in one call, the batch first, so a refused batch
        // stops the call before the quantity row. Both values go through a single arg call, which
        // fills the two %1 and the %2 in one pass.
        const auto cadastra = [&k](const QString &seq) {
            return u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot) "
                   "VALUES ('001', '%1', '001', '  175', 100, 100, %2, 'L-77');"
                   "INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest, reserv) VALUES ('001', 0, '001', '%1', 0, 0)"_s
                .arg(seq, QString::fromLatin1(k.fornecedor));
        };
        // the first station registers the batch and holds its transaction open
        G().StartTransaction();
        // From here until the commit the new key exists but is visible to no other session. An
        // insert of the same key elsewhere can be neither accepted nor refused yet, and this
        // produces the wait.
        G().ExecuteDirect(cadastra(seqA));
        // the second, registering the same batch in another branch's number, waits for it ...
        testdb::OutraSessao outra(Banco(), [&](Connection &c) -> QString {
            // This runs on the other session's own connection and must not touch G() or D(), which
            // the test is using meanwhile. It borrows cadastra and seqB by reference, so its
            // result has to be collected before this turn of the loop ends.
            c.StartTransaction();
            try {
                c.ExecuteDirect(cadastra(seqB));
            } catch (const EDatabaseError &e) {
                c.Rollback();
                // The constraint's name is returned only when the message contains it; otherwise
                // the full message comes back, so a refusal by some other key fails the comparison
                // and shows its cause.
                return e.SqlState() + u" "_s + (e.Message().contains(u"ak_lot_numlot"_s) ? u"ak_lot_numlot"_s : e.Message());
            }
            c.Commit();
            return u"gravado"_s;
        });
        // D() does the watching, which leaves G() with nothing but its open transaction. The
        // commit has to come between this line and Resultado(): before it the other session would
        // find the key already decided and never wait, and without it the result would never
        // arrive.
        EXPECT_TRUE(outra.EsperaUmBloqueio(D())) << k.nome;
        G().Commit();
        // ... and fails on the key once the first commits, with nothing of it written
        EXPECT_EQ(outra.Resultado(), u"23505 ak_lot_numlot"_s) << k.nome;
        EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_lot WHERE numlot = 'L-77' AND sequen = :s::text"_s, {{u"s"_s, seqB}}),
                  0.0)
            << k.nome;
        // The quantity rows are counted too: none for the refused number and exactly one for the
        // accepted one. A batch refused after its quantity had been stored would show up here.
        EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_slt WHERE seqlot = :s::text"_s, {{u"s"_s, seqB}}), 0.0) << k.nome;
        EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_slt WHERE seqlot = :s::text"_s, {{u"s"_s, seqA}}), 1.0) << k.nome;
    }
    // the same number of another supplier or item is another batch
    dbtest::Executa(G(), u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot) VALUES "
                 "('002', '       710', '001', '  175', 100, 100, NULL, NULL, 'L-78'),"
                 "('002', '       711', '001', '  174', 1, 11, NULL, NULL, 'L-77')"_s);
}

// Each code is tried in two ways: staged as it was read, where the database fills refgra, and
// passed to REFERENCIA, which always has to give back some text. Both must agree when a grade item
// is found.
TEST_F(EstoquePrecos, CollectorCodesStandForTheGradeReferenceOfTheMatchingRule)
{
    // A null refgra means that no single grade item matches. referencia then holds the text that
    // stands in for it.
    struct Caso { const char *codigo; const char *refgra; const char *referencia; };
    // Rows without a match show what REFERENCIA falls back to. '000999' loses its zeros and gives
    // '999', '0000' stays whole, and '0000000012345' stays whole because it already has 13 digits.
    // That last one also shows that zeros are not simply ignored: its digits are those of
    // '00012345', which does have an item.
    const Caso casos[] = {
        {"CAM-PT-P", "CAM-PT-P", "CAM-PT-P"},              // a grade reference
        {"  CAM-PT-M ", "CAM-PT-M", "CAM-PT-M"},           // trimmed
        {"7891000000017", "CAM-BR-P", "CAM-BR-P"},         // a barcode
        {"0789100000012", "CAM-BR-M", "CAM-BR-M"},         // an EAN-13 with its leading zero
        {"789100000012", "CAM-BR-M", "CAM-BR-M"},          // the same read without it
        {"0000789100000012", "CAM-BR-M", "CAM-BR-M"},      // or with more zeros
        {"00012345", "MEI-UN", "MEI-UN"},                  // an EAN-8 as it stands
        {"12345", "MEI-UN", "MEI-UN"},                     // the EAN-8 without its zeros
        {"0000000012345", nullptr, "0000000012345"},       // 13 digits: its zeros count
        {"BONB", "BON", "BON"},                            // the base reference of a one-item product
        {"00BONB", "BON", "BON"},
        {"CAM", nullptr, "CAM"},                           // the base reference of a four-item product
        {"42", "000042", "000042"},                        // a grade reference with leading zeros
        {"0042", "000042", "000042"},
        {"7891000000099", nullptr, "7891000000099"},       // a barcode of two items: neither
        {"XYZ", nullptr, "XYZ"},                           // unknown
        {"000999", nullptr, "999"},
        {"0000", nullptr, "0000"},
        {"", nullptr, ""},
    };
    // staged as the import stages a reading, with and without the normalisation
    const QString insere = u"INSERT INTO TW_IIN ( USERID, REFPRO, CODFIL, CONULT, ZERESQ ) "
                           "VALUES ( USERENV('SESSIONID'), TRIM(:C::text), '001', 1 , 'F' )"_s;
    // The whole test runs in one transaction on one session, so the rows staged under its session
    // number disappear with the rollback at the end.
    G().StartTransaction();
    for (const Caso &k : casos) {
        const QString codigo = QString::fromUtf8(k.codigo);
        dbtest::Executa(G(), insere, {{u"C"_s, codigo}});
        // The insert does not send refgra, so a value found here was set by the database while
        // storing the row. The code is trimmed in the filter as it was in the insert, or the row
        // for '  CAM-PT-M ' would not be found.
        const QVariant refgra = dbtest::Valor(G(), u"SELECT refgra FROM tw_iin WHERE userid = USERENV('SESSIONID') "
                                           "AND refpro = TRIM(:C::text)"_s,
                                      {{u"C"_s, codigo}});
        if (k.refgra)
            EXPECT_EQ(refgra.toString(), QString::fromUtf8(k.refgra)) << k.codigo;
        else
            EXPECT_TRUE(refgra.isNull()) << k.codigo << " -> " << refgra.toString().toStdString();
        // COALESCE keeps a NULL apart from an empty text, which would look the same once read as a
        // string. The empty code must give an empty text and not NULL.
        EXPECT_EQ(dbtest::Valor(G(), u"SELECT COALESCE(REFERENCIA(:C::text), '<null>')"_s, {{u"C"_s, codigo}}).toString(),
                  QString::fromUtf8(k.referencia))
            << k.codigo;
        dbtest::Executa(G(), u"DELETE FROM TW_IIN WHERE USERID = USERENV('SESSIONID')"_s);
    }
    // a reading staged through REFERENCIA is found under the reference it gave, whatever
    // refgra the insert tries to set
    dbtest::Executa(G(), u"INSERT INTO TW_IIN ( USERID, REFPRO, CODFIL, CONULT, ZERESQ, REFGRA ) "
                 "VALUES ( USERENV('SESSIONID'), REFERENCIA('789100000012'), '001', 2 , 'T', 'CAM-PT-P' )"_s);
    // Two steps lead to this value: REFERENCIA turns 789100000012 into CAM-BR-M, which is stored
    // as refpro, and refgra is then worked out from refpro, replacing the CAM-PT-P that was sent.
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT refpro || '>' || refgra FROM tw_iin WHERE userid = USERENV('SESSIONID')"_s).toString(),
              u"CAM-BR-M>CAM-BR-M"_s);
    G().Rollback();
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT REFERENCIA(NULL::text)"_s).isNull(), true);
}

// Two sessions stage readings in overlapping transactions, and each must read, count and delete
// its own rows alone, even after the other has committed.
TEST_F(EstoquePrecos, TwoStationsStagingAtOnceSeeOnlyTheirOwnReadings)
{
    const QString insere = u"INSERT INTO TW_IIN ( USERID, REFPRO, CODFIL, CONULT, ZERESQ ) "
                           "VALUES ( USERENV('SESSIONID'), TRIM(:C::text), '001', :Q::numeric , 'F' )"_s;
    const QString proprias = u"SELECT string_agg(refgra || '=' || conult::int, ',' ORDER BY refgra) FROM TW_IIN "
                             "WHERE USERID = USERENV('SESSIONID')"_s;
    G().StartTransaction();
    D().StartTransaction();
    dbtest::Executa(G(), insere, {{u"C"_s, u"CAM-PT-P"_s}, {u"Q"_s, 2}});
    dbtest::Executa(D(), insere, {{u"C"_s, u"7891000000017"_s}, {u"Q"_s, 5}});
    dbtest::Executa(G(), insere, {{u"C"_s, u"CAM-PT-P"_s}, {u"Q"_s, 3}});
    // Two readings of one reference remain two rows, 2 and 3, and are not added up when they are
    // staged. The adding is left to whoever reads the rows.
    EXPECT_EQ(dbtest::Valor(G(), proprias).toString(), u"CAM-PT-P=2,CAM-PT-P=3"_s);
    EXPECT_EQ(dbtest::Valor(D(), proprias).toString(), u"CAM-BR-P=5"_s);
    // neither sees the other's rows at all, filtered or not
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tw_iin"_s), 2.0);
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT count(*) FROM tw_iin"_s), 1.0);
    // each removes only its own before it commits
    dbtest::Executa(D(), u"DELETE FROM TW_IIN WHERE USERID = USERENV('SESSIONID')"_s);
    // D() commits while G() is still open. The next check shows that neither its delete nor its
    // commit has touched the rows of G().
    D().Commit();
    EXPECT_EQ(dbtest::Valor(G(), proprias).toString(), u"CAM-PT-P=2,CAM-PT-P=3"_s);
    G().Rollback();
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tw_iin"_s), 0.0);
}

// Each case runs one statement and then reads and empties the queue, so the expected text is
// everything that this statement queued. The cases build on one another: the deleted tt_pxf row is
// the one inserted just before it.
TEST_F(EstoquePrecos, EachSourceChangeQueuesOneSupplierTaxEntryInItsLayout)
{
    // The queue is emptied last because the inserts above it queue entries of their own; without
    // that the first case would find them beside its own entry.
    G().ExecuteDirect(uR"SQL(
INSERT INTO td_fre (codtab, desfre) VALUES (7, 'FRETE PADRÃO');
INSERT INTO td_rgc (codtab, desrgc) VALUES (3, 'NORMAL');
INSERT INTO tt_ifo (codfil, sequen, filmat, codmat, filfor, codfor, uf_ori) VALUES ('001', 55, '001', '  174', '001', '     1', 'SP');
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor) VALUES ('001', '  174', 1, 11, '001', '     1', 'F');
INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp) VALUES
  ('001', '  174', 1, 11, '001', '     1', 'SP', '001');
DELETE FROM tm_ifc;
)SQL"_s);
    struct Caso { const char *sql; const char *fila; };
    // The text after the bar is the changed row's key with fixed widths. In 'PXF|001  1741    11
    // 001     1' come filmat '001', codmat '  174', codcor '1' filled to five places, codtam '11'
    // filled to five, filfor '001' and codfor '     1'. For IFO the sequen 55 is filled to ten
    // places after codfil. The blanks at the end belong to the key, so they must not be trimmed.
    // DFRE and DRGC carry the bare code, and CFG, which names no row, repeats its own name.
    const Caso casos[] = {
        {"UPDATE td_fil SET ufloja = 'RJ' WHERE codfil = '001'", "DFIL|001"},
        {"UPDATE tt_ifo SET peripi = 5", "IFO|00155        "},
        {"UPDATE tt_pro SET desmat = 'CAMISETA GOLA V' WHERE codmat = '  174'", "PRO|001  174"},
        {"UPDATE tt_pxf SET presim = 10", "PXF|001  1741    11   001     1"},
        {"UPDATE tt_cli SET descon = 5 WHERE codcli = '     1'", "CLI|001     1"},
        {"UPDATE tt_cfg SET filcmp = '002'", "CFG|CFG"},
        {"UPDATE td_fre SET dfre_valpes = 1.5 WHERE codtab = 7", "DFRE|7"},
        {"UPDATE tt_gra SET pesbru = 0.25 WHERE refpro = 'CAM-PT-P'", "GRA|001  1741    11   "},
        {"UPDATE td_rgc SET flgenc = 'T' WHERE codtab = 3", "DRGC|3"},
        // inserted and deleted rows too; a changed key names the old row and the new one
        {"INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor) VALUES ('001', '  174', 2, 12, '001', '     1', 'F')",
         "PXF|001  1742    12   001     1"},
        {"DELETE FROM tt_pxf WHERE codcor = 2", "PXF|001  1742    12   001     1"},
        {"UPDATE tt_ifo SET codfil = '002'", "IFO|00155        ,IFO|00255        "},
        // columns the recalculation does not read, rows that do not change, and its own table
        {"UPDATE td_fil SET nomfil = 'MATRIZ CENTRO' WHERE codfil = '001'", ""},
        {"UPDATE tt_pro SET espmat = 'GOLA V' WHERE codmat = '  174'", ""},
        {"UPDATE tt_pxf SET ordped = 2", ""},
        {"UPDATE tt_gra SET locali = 'Z9' WHERE refpro = 'CAM-PT-P'", ""},
        {"UPDATE tt_cfg SET nomemp = 'LOJA'", ""},
        {"UPDATE td_fre SET desfre = 'FRETE' WHERE codtab = 7", ""},
        {"UPDATE td_rgc SET desrgc = 'REGIME NORMAL' WHERE codtab = 3", ""},
        {"UPDATE tt_pro SET desmat = desmat WHERE codmat = '  174'", ""},
        {"UPDATE tt_ifc SET vlricm = 3.33, basicm = 18.5", ""},
        {"INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp) VALUES ('001', '  174', 1, 12, '001', '     1', 'SP', '001')",
         ""},
    };
    for (const Caso &k : casos) {
        dbtest::Executa(G(), QString::fromUtf8(k.sql));
        EXPECT_EQ(Fila(G()).join(u','), QString::fromUtf8(k.fila)) << k.sql;
    }
    // every entry queued is pending and claimed by no session
    dbtest::Executa(G(), u"UPDATE tt_gra SET pesbru = 0.3 WHERE codmat = '  174'"_s);
    // DISTINCT reduces the entries to one text when they agree: flgest 'N', followed by '-' for a
    // userid that is NULL. A single claimed entry would add a second text and fail the test.
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT string_agg(DISTINCT flgest || COALESCE(userid::text, '-'), ',') FROM tm_ifc"_s).toString(),
              u"N-"_s);
    // One statement changed the four grade items of the product and queued four entries, so the
    // queue gets one for each row and not one for each statement.
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tm_ifc"_s), 4.0);
    G().ExecuteDirect(u"DELETE FROM tm_ifc; DELETE FROM tt_ifc; DELETE FROM tt_pxf; DELETE FROM tt_ifo"_s);
}

// Two price tables with different gaps are joined to work rows of the same item, and the same
// expectations run against both views. What differs is the work row each view takes: TV_FPV the
// one from a purchase, TV_FPV_SIM the one from the product's registration.
TEST_F(EstoquePrecos, PriceViewsGiveEveryColumnOncePerPriceTable)
{
    // Table 1 has a profit but no markup, and table 2 a markup but no profit, so each takes the
    // missing value from the work row (35 and 50). Table 2 names branch 002 as its destination and
    // table 1 names none. The third work row is for a grade item that gets no price in either
    // table.
    G().ExecuteDirect(uR"SQL(
UPDATE td_fil SET ufloja = 'SP', regtri = 'N', tipluc = 'R' WHERE codfil = '001';
UPDATE td_fil SET ufloja = 'RJ', regtri = 'S', tipluc = 'P' WHERE codfil = '002';
UPDATE tt_idf SET codloj = '001';
INSERT INTO tt_tpr (codfil, codpre, despre, fildes, varejo, signat) VALUES
  ('001', 1, 'VAREJO', NULL, 1, 2), ('001', 2, 'ATACADO RJ', '002', 3, -1);
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, perluc, markup, multip) VALUES
  ('001', 1, '001', '  174', 1, 11, 49.90, 'R', 30, NULL, NULL),
  ('001', 2, '001', '  174', 1, 11, 39.90, 'R', NULL, 25, 1.1);
UPDATE tt_gra SET prepsi = 'T', mvacom = 40, filcom = '001', seqcom = '        77', itecom = 3,
                  datfpv = '2026-02-01' WHERE refpro = 'CAM-PT-P';
UPDATE tt_pro SET depart = 4, class1 = 5, subfed = 'F', codncm = '61091000', tipmpb = 'N', oripro = '0'
 WHERE codmat = '  174';
INSERT INTO tw_fpv (codfil, sequen, codser, numnot, numite, docume, filmat, codmat, codcor, codtam, filfor, codfor,
                    uf_for, cusaqs, perluc, markup, precal, preatu, vlrmrk, atucus) VALUES
  ('001', '        77', '1 ', '     1520', 3, 'NF 1/1520', '001', '  174', 1, 11, '001', '     1', 'SP',
   16.28, 35, 50, 60.00, 45.00, 16.28, 'T'),
  ('001', NULL, NULL, NULL, NULL, 'CADASTRO', '001', '  174', 1, 11, '001', '     1', 'SP',
   18.50, 35, 50, 62.00, 45.00, 18.50, 'T'),
  ('001', NULL, NULL, NULL, NULL, 'SEM PRECO', '001', '  174', 2, 11, '001', '     1', 'SP',
   18.50, 35, 50, 62.00, 45.00, 18.50, 'T');
)SQL"_s);
    // The names get the prefix the search gives them, so a column missing from a view makes the
    // statement itself fail.
    QStringList colunas = QString::fromLatin1(kColunasFormacao).split(u' ');
    for (QString &c : colunas)
        c = u"FPV."_s + c;
    for (const char *visao : {"TV_FPV", "TV_FPV_SIM"}) {
        // the columns of the search run against the view, one row per price table
        Query q(&D());
        q.SQL().SetText(u"SELECT "_s + colunas.join(u", "_s) + u" FROM "_s + QString::fromLatin1(visao)
                        + u" FPV WHERE FPV.FILMAT = '001' AND FPV.CODMAT = '  174' ORDER BY FPV.CODPRE"_s);
        q.Open();
        // ASSERT stops the test here, since the reads below need both rows. The order by CODPRE
        // puts table 1 in the first row and table 2 in the second.
        ASSERT_EQ(q.RecordCount(), 2) << visao;
        EXPECT_EQ(q.FieldByName(u"DESPRE"_s).AsString(), u"VAREJO"_s) << visao;
        // the table's profit, or the row's; the table's markup, or the row's
        EXPECT_EQ(q.FieldByName(u"PERLUC"_s).AsFloat(), 30.0) << visao;
        EXPECT_EQ(q.FieldByName(u"MARKUP"_s).AsFloat(), 50.0) << visao;
        EXPECT_DOUBLE_EQ(q.FieldByName(u"PRECOV"_s).AsFloat(), 49.90) << visao;
        // The work row holds 45.00 as its current price, but the price in the table, 49.90, is the
        // one that counts.
        EXPECT_DOUBLE_EQ(q.FieldByName(u"PREATU"_s).AsFloat(), 49.90) << visao;
        // Table 1 has no multiplier, and the view gives 1 in its place, so a multiplication leaves
        // the price unchanged instead of turning it into NULL.
        EXPECT_EQ(q.FieldByName(u"MULTIP"_s).AsFloat(), 1.0) << visao;
        // the installation's branch decides the regime of a table without destination
        EXPECT_EQ(q.FieldByName(u"REGTRI"_s).AsString() + q.FieldByName(u"TIPLUC"_s).AsString(), u"NR"_s) << visao;
        EXPECT_EQ(q.FieldByName(u"TPR_SIGNAT"_s).AsInteger(), 2) << visao;
        EXPECT_EQ(q.FieldByName(u"REFPRO"_s).AsString() + u"|"_s + q.FieldByName(u"ITEDIV"_s).AsString() + u"|"_s
                      + q.FieldByName(u"ITESUB"_s).AsString() + u"|"_s + q.FieldByName(u"NOMCLI"_s).AsString(),
                  u"CAM-PT-P|PRETO|P|FORNECEDOR UM"_s)
            << visao;
        // The cost tells which work row each view used: 16.28 belongs to the purchase and 18.50 to
        // the registration row.
        EXPECT_EQ(q.FieldByName(u"CUSAQS"_s).AsFloat(), QString::fromLatin1(visao) == u"TV_FPV"_s ? 16.28 : 18.50) << visao;
        EXPECT_EQ(q.FieldByName(u"PREPSI"_s).AsString() + q.FieldByName(u"DEPART"_s).AsString()
                      + q.FieldByName(u"CODNCM"_s).AsString(),
                  u"T461091000"_s)
            << visao;
        q.Next();
        EXPECT_EQ(q.FieldByName(u"PERLUC"_s).AsFloat(), 35.0) << visao;
        EXPECT_EQ(q.FieldByName(u"MARKUP"_s).AsFloat(), 25.0) << visao;
        EXPECT_DOUBLE_EQ(q.FieldByName(u"MULTIP"_s).AsFloat(), 1.1) << visao;
        // Table 2 has a destination, so its regime and kind of profit come from branch 002, 'S'
        // and 'P', and not from the installation's branch.
        EXPECT_EQ(q.FieldByName(u"REGTRI"_s).AsString() + q.FieldByName(u"TIPLUC"_s).AsString(), u"SP"_s) << visao;
        EXPECT_EQ(q.FieldByName(u"TPR_SIGNAT"_s).AsInteger(), -1) << visao;
    }
    // the purchase origin's "last purchase" and active-tables conditions; an item without prices
    // has no row
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT count(*) FROM TV_FPV FPV WHERE 1 = 1   AND FPV.ATUCUS <> 'F'"
                          "   AND FPV.GRA_FILCOM = FPV.CODFIL   AND FPV.GRA_SEQCOM = FPV.SEQUEN"
                          "   AND FPV.GRA_ITECOM = FPV.NUMITE   AND FPV.TPR_SIGNAT >= 0"_s),
              1.0);
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT count(*) FROM TV_FPV_SIM WHERE docume = 'SEM PRECO'"_s), 0.0);
    // Rows without a document number are left to TV_FPV_SIM. If TV_FPV showed them too, an item
    // would appear twice for each price table.
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT count(*) FROM TV_FPV WHERE sequen IS NULL"_s), 0.0);
    // the series is compared as stored: "1" and a blank
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT count(*) FROM TV_FPV FPV WHERE FPV.CODSER     = '1 '"_s), 2.0);
}

// The rules are stored at different levels, from a grade item to a whole department, and the view
// must turn them all into pairs of grade items, without repeats.
TEST_F(EstoquePrecos, SuggestionViewExpandsEachKindOfRuleIntoItemPairs)
{
    G().ExecuteDirect(uR"SQL(
UPDATE tt_pro SET depart = 5 WHERE codmat = '  175';
UPDATE tt_pro SET depart = 6, class1 = 7, filmar = '001', codmar = '     1', tipmar = 'M' WHERE codmat = '  174';
UPDATE tt_pro SET depart = 6, class1 = 7 WHERE codmat = '  177';
INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg, filmar, codmar, tipmar,
                    depart, class1, class2) VALUES
  -- one grade item, from a grade item
  ('001', '001', '  174', 1, 11, '001', '  175', 100, 100, NULL, NULL, NULL, NULL, NULL, NULL),
  -- the same pair again
  ('001', '001', '  174', 1, 11, '001', '  175', 100, 100, NULL, NULL, NULL, NULL, NULL, NULL),
  -- one product, from a whole product
  ('001', '001', '  175', NULL, NULL, '001', '  177', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- one product, from a grade item
  ('001', '001', '  174', 2, 12, '001', '  175', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  -- rules: a department
  ('001', '001', '  177', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 5, NULL, NULL),
  -- rules: a class and a brand (class 7 alone would also take the socks)
  ('001', '001', '  176', NULL, NULL, NULL, NULL, NULL, NULL, '001', '     1', 'M', NULL, 7, NULL),
  -- rules: a level no product has
  ('001', '001', '  176', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 6, 7, 9),
  -- rules setting nothing
  ('001', '001', '  175', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)SQL"_s);
    const QStringList pares = dbtest::Coluna(G(), u"SELECT btrim(codmat) || '/' || codcor || '/' || codtam || '>' || btrim(codcxg) || '/' "
                                          "|| corcxg || '/' || tamcxg FROM tv_cxg"
                                          " ORDER BY filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg"_s);
    // The ten pairs come from the eight rules as follows: the first two give one pair between
    // them, the whole product 177 gives two, one for each of its sizes, and product 175 suggested
    // from a grade item gives one. Department 5 gives two, since both sizes of 177 point to 175.
    // Class 7 with the brand gives the four items of 174. The last two rules give none; a rule
    // that sets nothing must not be read as one that matches every product.
    EXPECT_EQ(pares, (QStringList{u"174/1/11>175/100/100"_s, u"174/2/12>175/100/100"_s,
                                  u"175/100/100>177/100/31"_s, u"175/100/100>177/100/32"_s,
                                  u"176/100/100>174/1/11"_s, u"176/100/100>174/1/12"_s,
                                  u"176/100/100>174/2/11"_s, u"176/100/100>174/2/12"_s,
                                  u"177/100/31>175/100/100"_s, u"177/100/32>175/100/100"_s}));
    // the summary the product screen generates from it
    G().StartTransaction();
    // Delete and refill share one transaction, so another session reads either the old summary or
    // the new one and never an empty table.
    dbtest::Executa(G(), u"DELETE FROM TR_CXG"_s);
    dbtest::Executa(G(), u" INSERT INTO TR_CXG (FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG) (SELECT FILMAT, "
                 "CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG FROM TV_CXG)"_s);
    G().Commit();
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tr_cxg"_s), 10.0);
    // The next test counts rows of tt_cxg by item, and rules left over from here would enter its
    // counts.
    G().ExecuteDirect(u"DELETE FROM tt_cxg; DELETE FROM tr_cxg"_s);
}

TEST_F(EstoquePrecos, RemovingAGradeItemTakesTheRowsThatGoWithItOnly)
{
    // rows of two items of the T-shirt: CAM-BR-M (2/12) is removed, CAM-BR-P (2/11) stays
    G().ExecuteDirect(uR"SQL(
INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg) VALUES
  ('001', '001', '  174', 2, 12, '001', '  175', 100, 100),
  ('001', '001', '  174', 2, 11, '001', '  175', 100, 100),
  ('001', '001', '  175', 100, 100, '001', '  174', 2, 12),
  ('001', '001', '  175', 100, 100, '001', '  174', 2, 11),
  ('001', '001', '  175', NULL, NULL, '001', '  174', NULL, NULL);
INSERT INTO tt_sim (codfil, filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim) VALUES
  ('001', '001', '  174', 2, 12, '001', '  174', 1, 12),
  ('001', '001', '  174', 1, 11, '001', '  174', 2, 12),
  ('001', '001', '  174', 1, 11, '001', '  174', 2, 11);
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor) VALUES
  ('001', '  174', 2, 12, '001', '     1', 'F'), ('001', '  174', 2, 11, '001', '     1', 'F');
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon) VALUES
  ('001', '001', '  174', 2, 12, '001', '     1', 1, 5), ('001', '001', '  174', 2, 11, '001', '     1', 1, 5);
INSERT INTO tt_ref (filmat, sequen, codmat, codcor, codtam, filfor, codfor, reffor) VALUES
  ('001', 901, '  174', 2, 12, '001', '     1', ''), ('001', 902, '  174', 2, 11, '001', '     1', 'F-1');
INSERT INTO tp_gra (filmat, codmat, codcor, codtam) VALUES ('001', '  174', 2, 12), ('001', '  174', 2, 11);
INSERT INTO td_crt (codtab, descrt, usodet) VALUES (31, 'COMPRIMENTO', 'G');
INSERT INTO tt_crtxgra (filmat, codmat, codcor, codtam, codcrt, descrt) VALUES
  ('001', '  174', 2, 12, 31, '70'), ('001', '  174', 2, 11, 31, '68');
INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp) VALUES
  ('001', '  174', 2, 12, '001', '     1', 'SP', '001'), ('001', '  174', 2, 11, '001', '     1', 'SP', '001');
)SQL"_s);
    // Each table here must hold at least one row of the item to be removed. tt_sal gets none from
    // the inserts above, so its rows have to be there already. A table added to this list needs
    // rows for both 2/12 and 2/11 to be a real check.
    const QStringList tabelas{u"tt_cxg"_s, u"tt_sim"_s, u"tt_pxf"_s, u"tt_dxg"_s, u"tt_ref"_s, u"tp_gra"_s,
                              u"tt_crtxgra"_s, u"tt_ifc"_s, u"tt_sal"_s};
    // Counts a grade item's rows in one table. tt_cxg and tt_sim can hold the item on either side,
    // as the source or as the one it points to, so the other side is added with OR. AND binds more
    // tightly than OR, so the two conditions need no outer parentheses.
    const auto contagem = [&](const QString &tabela, int cor, int tam) {
        QString sql = u"SELECT count(*) FROM %1 WHERE codmat = '  174' AND codcor = %2 AND codtam = %3"_s.arg(tabela).arg(cor).arg(tam);
        if (tabela == u"tt_cxg"_s)
            sql += u" OR (codcxg = '  174' AND corcxg = %1 AND tamcxg = %2)"_s.arg(cor).arg(tam);
        if (tabela == u"tt_sim"_s)
            sql += u" OR (codsim = '  174' AND corsim = %1 AND tamsim = %2)"_s.arg(cor).arg(tam);
        return dbtest::Numero(G(), sql);
    };
    std::vector<double> antes;
    for (const QString &t : tabelas) {
        // Without this check a table with no rows for the item would pass the test for zero after
        // the removal and prove nothing.
        EXPECT_GT(contagem(t, 2, 12), 0.0) << t.toStdString();
        antes.push_back(contagem(t, 2, 11));
    }
    const double linkSimilar = dbtest::Numero(G(), u"SELECT count(*) FROM tt_sim WHERE corsim = 2 AND tamsim = 11"_s);
    // a barcode keeps the item from going; without it the item goes with exactly those rows
    dbtest::Executa(G(), u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam) VALUES ('001', '2000000000770', '001', '  174', 2, 12)"_s);
    EXPECT_EQ(Estado(G(), u"DELETE FROM tt_gra WHERE refpro = 'CAM-BR-M'"_s), u"23503"_s);
    // This deletes every barcode of the item, not just the one inserted above, because a single
    // one left would keep blocking the removal. The one from the common rows is put back at the
    // end.
    dbtest::Executa(G(), u"DELETE FROM tt_ean WHERE codcor = 2 AND codtam = 12 AND codmat = '  174'"_s);
    dbtest::Executa(G(), u"DELETE FROM tt_gra WHERE refpro = 'CAM-BR-M'"_s);
    for (size_t i = 0; i < size_t(tabelas.size()); ++i) {
        EXPECT_EQ(contagem(tabelas[i], 2, 12), 0.0) << tabelas[i].toStdString();
        // The neighbouring size must keep exactly its earlier count, so a removal that reaches too
        // far, by colour alone for example, is caught.
        EXPECT_EQ(contagem(tabelas[i], 2, 11), antes[i]) << tabelas[i].toStdString();
    }
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_sim WHERE corsim = 2 AND tamsim = 11"_s), linkSimilar);
    // the rule suggesting the whole product stays
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_cxg WHERE codmat = '  175' AND codcor IS NULL"_s), 1.0);
    // put the item back for the other tests
    G().ExecuteDirect(u"INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali) VALUES ('001', '  174', 2, 12, 'CAM-BR-M', 'A2');"
                 "INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) VALUES ('001', '0789100000012', '001', '  174', 2, 12, 1);"
                 "DELETE FROM tt_cxg; DELETE FROM tt_sim; DELETE FROM tt_pxf; DELETE FROM tt_dxg; DELETE FROM tt_ref;"
                 "DELETE FROM tp_gra; DELETE FROM tt_crtxgra; DELETE FROM tt_ifc; DELETE FROM tm_ifc"_s);
}

// Runs the program's own catalogue query for foreign keys and turns its rows into one line for
// each constraint, so that both the child table and the pairing of columns can be compared.
TEST_F(EstoquePrecos, ForeignKeysOfProductAndGradeItemNameTheirChildTables)
{
    // The choice belongs to no object and outlasts this call, so it is set back to 0 once the
    // queries have run; the tests after this one would otherwise build their SQL with it.
    DefineTipoBanco(1);
    // The query gives one row for each column of a key. Rows with the same table and constraint
    // are joined into one line, for example 'tt_ncm.fk_ncm_pro: filmat>filmat codmat>codmat', with
    // the child's column before the referenced one. This needs the rows of one constraint to
    // arrive together and in key order.
    const auto chaves = [](const QString &tabela) {
        Query q(&G());
        q.SQL().SetText(SQLChavesEstrangeiras());
        q.ParamByName(u"TABLE_NAME"_s).SetAsString(tabela);
        q.Open();
        QStringList r;
        QString atual;
        for (; !q.Eof(); q.Next()) {
            const QString nome = q.FieldByName(u"TABLE_NAME"_s).AsString() + u"."_s
                                 + q.FieldByName(u"CONSTRAINT_NAME"_s).AsString();
            // The remembered name starts empty, so the first row always opens a line and last()
            // below never meets an empty list.
            if (nome != atual)
                r << nome + u":"_s;
            atual = nome;
            r.last() += u" "_s + q.FieldByName(u"COLUMN_NAME"_s).AsString() + u">"_s
                        + q.FieldByName(u"PKCOLUMN_NAME"_s).AsString();
        }
        return r;
    };
    const QStringList pro = chaves(u"TT_PRO"_s), gra = chaves(u"TT_GRA"_s);
    DefineTipoBanco(0);
    // Whole lines are compared, so a key with its columns swapped fails as well. tt_cfg shows why
    // the pairs are needed: its column filmat_aux points to filmat, and the child's names alone
    // would not tell that.
    for (const char *k : {"tt_ncm.fk_ncm_pro: filmat>filmat codmat>codmat", "tt_cfg.fk_cfg_pro: filmat_aux>filmat codmat_aux>codmat",
                          "tt_crtxpro.fk_crtxpro_pro: filmat>filmat codmat>codmat", "tt_gra.fk_gra_pro: filmat>filmat codmat>codmat"})
        EXPECT_TRUE(pro.contains(QString::fromLatin1(k))) << k;
    for (const char *k : {"tt_iin.fk_iin_gra: filmat>filmat codmat>codmat codcor>codcor codtam>codtam",
                          "tt_ifc.fk_ifc_gra: filmat>filmat codmat>codmat codcor>codcor codtam>codtam",
                          "tt_cxg.fk_cxg_gra_sugerido: filcxg>filmat codcxg>codmat corcxg>codcor tamcxg>codtam",
                          "tt_crtxgra.fk_crtxgra_gra: filmat>filmat codmat>codmat codcor>codcor codtam>codtam",
                          "tt_ctt.fk_ctt_gra: filmat>filmat codmat>codmat codcor>codcor codtam>codtam",
                          "tt_ior.fk_ior_gra: filmat>filmat codmat>codmat codcor>codcor codtam>codtam",
                          "tr_mov.fk_rmov_gra: filmat>filmat codmat>codmat codcor>codcor codtam>codtam"})
        EXPECT_TRUE(gra.contains(QString::fromLatin1(k))) << k;
    // work and queue rows are never copied with a product
    for (const QString &linha : pro + gra)
        EXPECT_FALSE(linha.startsWith(u"tw_"_s) || linha.startsWith(u"tm_"_s)) << linha.toStdString();
}

// The price goes in as text and as a number, because both kinds of call occur, and a sweep over a
// range of prices then checks the rule in general.
TEST_F(EstoquePrecos, PsychologicalPriceEndsIn90CentsNeverBelowThePrice)
{
    struct Caso { const char *preco; const char *esperado; };
    // The limit lies exactly at 90 cents: 12.9000 is kept, while 12.9001 is already above it and
    // moves to 13.90. The step can carry over, as 99.91 gives 100.90. A decimal comma and
    // surrounding blanks are accepted. Zero, a negative price and an empty text give NULL, so no
    // price is suggested.
    const Caso casos[] = {
        {"12.3500", "12.90"}, {"12.9000", "12.90"}, {"12.9001", "13.90"}, {"12.9500", "13.90"}, {"0.5000", "0.90"},
        {"99.9100", "100.90"}, {"100.0000", "100.90"}, {"12,35", "12.90"}, {" 7 ", "7.90"},
        {"0.0000", "<null>"}, {"-5.0000", "<null>"}, {"", "<null>"},
    };
    // as the price formation passes the price on this database: a text with "."
    for (const Caso &k : casos)
        EXPECT_EQ(dbtest::Valor(D(), u"SELECT COALESCE(PRECOPSICOLOGICO(:PRECOV)::text, '<null>')"_s,
                        {{u"PRECOV"_s, QString::fromLatin1(k.preco)}})
                      .toString(),
                  QString::fromLatin1(k.esperado))
            << k.preco;
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT CAST(PRECOPSICOLOGICO(:PRECOV) AS FLOAT) AS PRESUG FROM DUAL"_s,
                     {{u"PRECOV"_s, u"54.3425"_s}}),
              54.90);
    // and as a number, from the view's columns
    EXPECT_EQ(dbtest::Texto(D(), u"PRECOPSICOLOGICO(52.3125::numeric)"_s), u"52.90"_s);
    EXPECT_EQ(dbtest::Texto(D(), u"PRECOPSICOLOGICO(52.9125::numeric)"_s), u"53.90"_s);
    // The product is 58.20375, so the result is 58.90. A float8 argument has to be accepted as
    // well as a numeric one.
    EXPECT_EQ(dbtest::Texto(D(), u"PRECOPSICOLOGICO(52.9125::float8 * 1.1)"_s), u"58.90"_s);
    EXPECT_EQ(dbtest::Texto(D(), u"PRECOPSICOLOGICO(NULL::numeric)"_s), u"<null>"_s);
    // never below the price, less than one real above it, always 90 cents
    EXPECT_EQ(dbtest::Numero(D(), u"SELECT count(*) FROM generate_series(1, 30000) g CROSS JOIN LATERAL "
                          "(SELECT g / 100.0 AS p, PRECOPSICOLOGICO(g / 100.0) AS s) x "
                          "WHERE NOT (x.s >= x.p AND x.s - x.p < 1 AND x.s - trunc(x.s) = 0.90)"_s),
              0.0);
    // A text that is not a number raises an error, unlike an empty text, which gives NULL.
    EXPECT_EQ(Estado(D(), u"SELECT PRECOPSICOLOGICO('doze')"_s), u"22P02"_s);
}

// The tree joins two tables, groups and attributes, into one list with code and parent, and the
// test checks the parents, the order and the filter by kind.
TEST_F(EstoquePrecos, CharacteristicTreeReadsThroughTheTreeQuery)
{
    // Group 3 and attribute 44 are of kind 'G' and must be missing from the tree of kind 'P'.
    // Group 2 lies under group 1, which gives a second level. The list values of attribute 43 are
    // inserted against their order, so that only ordlis can put them right.
    G().ExecuteDirect(uR"SQL(
INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES
  (1, NULL, 'TECIDO', 'P', 1), (2, 1, 'CUIDADOS', 'P', 1), (3, NULL, 'MEDIDAS', 'G', 1);
INSERT INTO td_crt (codtab, coddet, descrt, usodet, tipcrt, mincrt, maxcrt, deccrt, nn_crt, ordcrt) VALUES
  (41, 1, 'COMPOSIÇÃO', 'P', 'S', 'A', 'Z', NULL, 'T', 1),
  (42, 2, 'LAVÁVEL', 'P', 'L', NULL, NULL, NULL, 'F', 1),
  (43, 1, 'ESTAMPA', 'P', 'C', NULL, NULL, NULL, 'F', 2),
  (44, 3, 'COMPRIMENTO', 'G', 'N', '40', '120', 1, 'T', 1);
INSERT INTO td_lcr (codcrt, desles, ordlis) VALUES (43, 'LISTRADA', 2), (43, 'LISA', 1);
)SQL"_s);
    DefineTipoBanco(1);
    // the product kind's groups (codes and parents prefixed by '0') and attributes (by '1'),
    // as the characterization frame builds them
    const QString arvore = SQLArvore(u"codtab,paidet,desdet,usodet,orddet"_s, u"td_det"_s, u"to_char(codtab)"_s,
                                     u"paidet"_s, QString(), false);
    // The text of the tree query is complete by now, so the setting can go back before the
    // statement runs.
    DefineTipoBanco(0);
    // The prefix keeps the codes of the two tables apart: group 1 becomes '01' and attribute 41
    // becomes '141'. An attribute's parent takes '0', not '1', because that parent is a group;
    // with the wrong prefix the attribute would hang from nothing.
    const QString sql =
        u"SELECT 'F' AS MONTOU, INT.* FROM ("
        " SELECT '0' || ARV.codtab AS CODTAB, CASE WHEN ARV.paidet IS NULL THEN NULL ELSE '0' || ARV.paidet END AS PAI,"
        "        ARV.desdet AS DESCRI, 'F' AS EDITA, ARV.orddet AS ORDEM"
        "   FROM ("_s
        + arvore
        + u") ARV WHERE ARV.usodet = 'P'"
          " union all ("
          " SELECT '1' || CRT.codtab, '0' || CRT.coddet, CRT.descrt, 'T', CRT.ordcrt FROM td_crt CRT"
          "  WHERE CRT.usodet = 'P')) INT"_s;
    // Top groups come first, since their parent is NULL. Below '01', COMPOSIÇÃO and CUIDADOS both
    // have order 1 and are sorted by name, and ESTAMPA follows with order 2. Groups and attributes
    // under one parent are thus mixed by their order and not listed by kind.
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT codtab || ':' || COALESCE(pai, '-') || ':' || descri || ':' || edita FROM ("_s + sql
                              + u") t ORDER BY pai NULLS FIRST, ordem, descri"_s),
              (QStringList{u"01:-:TECIDO:F"_s, u"141:01:COMPOSIÇÃO:T"_s, u"02:01:CUIDADOS:F"_s, u"143:01:ESTAMPA:T"_s,
                           u"142:02:LAVÁVEL:T"_s}));
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT desles FROM td_lcr WHERE codcrt = 43 ORDER BY ordlis"_s),
              (QStringList{u"LISA"_s, u"LISTRADA"_s}));
    // a group under a missing group, or an attribute of one, is refused
    EXPECT_EQ(Estado(G(), u"INSERT INTO td_det (codtab, paidet, desdet, usodet) VALUES (9, 8, 'ÓRFÃO', 'P')"_s), u"23503"_s);
    EXPECT_EQ(Estado(G(), u"INSERT INTO td_crt (codtab, coddet, descrt, usodet) VALUES (49, 8, 'SEM GRUPO', 'P')"_s), u"23503"_s);
}

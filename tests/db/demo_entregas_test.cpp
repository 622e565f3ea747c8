// The demo store's delivery day, installed by the run command's installer: its documents at
// each stage of picking, packing, manifest and load distribution, the DAV to pick with its
// goods and its service, the people of the shipping floor with the permissions the README
// gives them, the picker found at the scanner by code and password, and the delivery
// routines on the day's documents.
#include "dbtest.h"

#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_usuarios.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

class DemoEntregas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        banco_ = u"t_demo_entregas_%1"_s.arg(QCoreApplication::applicationPid());
        testdb::dropDatabase(banco_);
        QString saida;
        ASSERT_EQ(dbtest::AplicaInstalador(banco_, true, &saida), 0) << saida.toStdString();
        conexao_ = std::make_unique<Connection>(u"demo_entregas"_s);
        conexao_->Open(testdb::params(banco_));
    }
    static void TearDownTestSuite()
    {
        conexao_.reset();
        testdb::dropDatabase(banco_);
    }
    static Connection &db() { return *conexao_; }

    static QString banco_;
    static std::unique_ptr<Connection> conexao_;
};
QString DemoEntregas::banco_;
std::unique_ptr<Connection> DemoEntregas::conexao_;

// The delivery items of one document, "numite:state:picked:volume:load" in item order.
QString ItensEntrega(Connection &c, const QString &condicao)
{
    return dbtest::Coluna(c, u"SELECT ivo.numite || ':' || ivo.flgest || ':' || COALESCE(ivo.contem::int::text, '-') || ':'"
                     "       || COALESCE(btrim(ivo.seqvol), '-') || ':' || ivo.temrom"
                     "  FROM (SELECT COALESCE(numite, numive, iteipe) AS numite, flgest, contem, seqvol, temrom, sequen"
                     "          FROM tt_ivo WHERE "_s + condicao + u") ivo ORDER BY ivo.numite, ivo.sequen"_s)
        .join(u' ');
}

} // namespace

TEST_F(DemoEntregas, LoadsOnceWithItsDocumentsAtEachStage)
{
    // a second run of the installer applies nothing again
    QString saida;
    ASSERT_EQ(dbtest::AplicaInstalador(banco_, true, &saida), 0) << saida.toStdString();
    // the delivery day's nine, and the released part of a future-delivery sale already picked
    EXPECT_EQ(dbtest::Numero(db(), u"SELECT count(*) FROM tt_ivo"_s), 10.0);

    struct Caso { const char *documento; const char *condicao; const char *itens; };
    const Caso casos[] = {
        // to pick: no delivery items until the picking opens them
        {"DAV 123", "filped = '001' AND tipped = 'O' AND numped = '00000123'", ""},
        {"restock 501", "filipe = '001' AND numipe = '     501'", ""},
        // picked: every line closed with its count (the socks: 2 boxes)
        {"note 2001", "filive = '001' AND seqive = '      2001'", "1:E:2:-:F 2:E:1:-:F"},
        // packed: the shirts of item 1 spread over volumes 1 and 2
        {"DAV 124", "filped = '001' AND tipped = 'O' AND numped = '00000124'", "1:E:2:1:F 1:E:1:2:F 2:E:1:2:F"},
        // invoiced and on the open manifest through its note
        {"DAV 125", "filped = '001' AND tipped = 'O' AND numped = '00000125'", "1:E:1:3:T 2:E:2:3:T"},
        // the distribution: nothing yet for the made-to-order DAV; one item on a load
        {"DAV 126", "filped = '001' AND tipped = 'O' AND numped = '00000126'", ""},
        {"DAV 127", "filped = '001' AND tipped = 'O' AND numped = '00000127'", "1:P:1:-:T 2:A:-:-:F"},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(ItensEntrega(db(), QString::fromLatin1(k.condicao)), QString::fromLatin1(k.itens)) << k.documento;

    struct Numero_ { const char *sql; double esperado; };
    const Numero_ numeros[] = {
        // the restock order is one of supplier "     0", with two items
        {"SELECT count(*) FROM tt_ipe ipe JOIN tt_ped ped ON ped.codfil = ipe.codfil AND ped.numped = ipe.numped"
         " WHERE ped.codfor = '     0' AND ped.numped = '     501'", 2},
        // the socks sold in their packaging: 24 units as 2 boxes of 12
        {"SELECT embqtd FROM tt_ive WHERE codfil = '001' AND sequen = '      2001' AND embori = 32", 2},
        {"SELECT count(*) FROM tt_ior WHERE numped = '00000126' AND qtdent > 0", 1},
        // delivery types of the day
        {"SELECT count(DISTINCT tipent) FROM tt_ior WHERE numped BETWEEN '00000123' AND '00000127'"
         " AND tipent IN ('1', '2', '7')", 3},
        // two open loads from sqrom: the manifest with its note line, and the distribution's load
        {"SELECT count(*) FROM tt_rom WHERE flgest = 'A' AND btrim(sequen) ~ '^[0-9]+$'", 2},
        {"SELECT count(*) FROM tt_iro WHERE flgest = 'N' AND seqcan = lpad('0', 10) AND seqven = '      2002'", 1},
        {"SELECT count(*) FROM tl_rom WHERE codusu = '    12'", 2},
        // the volumes packed, the one on the manifest, and the code counter past them
        {"SELECT count(*) FROM tt_vol WHERE filvol = '001'", 3},
        {"SELECT count(*) FROM tt_vol vol JOIN tt_rom rom ON rom.codfil = vol.filcar AND rom.sequen = vol.seqcar"
         " WHERE rom.placas = 'RPD4521'", 1},
        {"SELECT ultcod FROM tt_cod WHERE filcod = '001' AND codtab = 'VOL'", 3},
        // every delivery address has a region, every vehicle a carrier or driver
        {"SELECT count(*) FROM tt_orc orc JOIN tt_end e ON e.filcli = orc.filcli AND e.codcli = orc.codcli"
         " AND e.codfil = orc.filent AND e.numend = orc.nument JOIN td_reg r ON r.codtab = e.regiao"
         " WHERE orc.numped BETWEEN '00000123' AND '00000127'", 5},
        {"SELECT count(*) FROM tt_vei vei JOIN tt_rel rel ON rel.filpar = vei.filcli AND rel.codpar = vei.codcli"
         " AND rel.tippar IN ('T', 'O')", 4},
    };
    for (const Numero_ &k : numeros)
        EXPECT_EQ(dbtest::Numero(db(), QString::fromUtf8(k.sql)), k.esperado) << k.sql;
}

TEST_F(DemoEntregas, OpenDavHasGoodsOfProductTypeZeroAndAServiceThatIsNot)
{
    EXPECT_EQ(dbtest::Valor(db(), u"SELECT flgest FROM tt_orc WHERE codfil = '001' AND tipped = 'O' AND numped = '00000123'"_s)
                  .toString(), u"A"_s);
    // item: product type through the grade-item view and the product, and the goods item a
    // service serves
    const QStringList itens = dbtest::Coluna(db(), u"SELECT ior.numite || ':' || ipr.tippro || ':' || pro.tippro || ':'"
                                             "       || COALESCE(ior.serite::text, '-')"
                                             "  FROM tt_ior ior"
                                             "  JOIN tv_ipr ipr ON ipr.filmat = ior.filmat AND ipr.codmat = ior.codmat"
                                             "   AND ipr.codcor = ior.codcor AND ipr.codtam = ior.codtam"
                                             "  JOIN tt_pro pro ON pro.filmat = ior.filmat AND pro.codmat = ior.codmat"
                                             " WHERE ior.codfil = '001' AND ior.tipped = 'O' AND ior.numped = '00000123'"
                                             " ORDER BY ior.numite"_s);
    EXPECT_EQ(itens, (QStringList{u"1:0:0:-"_s, u"2:0:0:-"_s, u"3:1:1:2"_s}));
}

TEST_F(DemoEntregas, EachUserHoldsThePermissionsTheReadmeGives)
{
    struct Caso {
        const char *apelido, *senha, *codext;
        QList<int> concedidas, negadas;
    };
    const Caso casos[] = {
        {"SEPARADOR", "418263", "0000001001", {307, 83, 176}, {84, 85, 86, 306, 431}},
        {"CONFERENTE", "529374", "0000001002", {307, 83, 306}, {84, 176, 86}},
        {"EMBALADOR", "630485", "0000001003", {307, 84}, {83, 85, 86}},
        {"SUPERVISOR", "741596", "0000001004", {307, 84, 85, 163, 213, 431}, {83, 86, 253}},
        {"EXPEDIDOR", "852607", "0000001005", {307, 86, 248, 253}, {83, 84, 85}},
        {"MONTADOR", "963718", "0000001006", {307, 84}, {83, 85, 86}},
    };
    for (const Caso &k : casos) {
        const QString apelido = QString::fromLatin1(k.apelido), senha = QString::fromLatin1(k.senha);
        Query q(&db());
        q.SQL().SetText(u"SELECT codext, csenha, PERMISSOESUSUARIO(filusu, codusu) AS permis FROM tt_usu WHERE apeusu = :APELIDO"_s);
        q.ParamByName(u"APELIDO"_s).SetAsString(apelido);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << k.apelido;
        EXPECT_EQ(q.FieldByName(u"CODEXT"_s).AsString(), QString::fromLatin1(k.codext)) << k.apelido;
        // the system password as the login compares it
        EXPECT_EQ(q.FieldByName(u"CSENHA"_s).AsString(), DigestParaHex(MD5Texto(senha))) << k.apelido;
        const QString permis = q.FieldByName(u"PERMIS"_s).AsString();
        for (int n : k.concedidas)
            EXPECT_EQ(permis.mid(n - 1, 1), u"S"_s) << k.apelido << " " << n;
        for (int n : k.negadas)
            EXPECT_EQ(permis.mid(n - 1, 1), u"N"_s) << k.apelido << " " << n;
        // the database password is the same
        Connection login(u"demo_entregas_login"_s);
        EXPECT_NO_THROW(login.Open(testdb::params(banco_, apelido, senha))) << k.apelido;
    }
}

TEST_F(DemoEntregas, PickerAndSupervisorAreFoundByTheirCodeAndPasswordAtTheScanner)
{
    // The picker's identification: code and the legacy digests, or code and the MD5 digest,
    // every typed value bound.
    const QString identificacao =
        u"SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM TT_USU"
        " WHERE CODEXT = :CODEXT AND SENHA1 = :SENHA1 AND SENHA2 = :SENHA2"
        " UNION ALL"
        " SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM TT_USU"
        " WHERE CODEXT = :CODEXT AND CSENHA = :CSENHA"_s;
    struct Caso { const char *nome, *codigo, *senha; bool antigas, md5; int linhas; };
    const Caso casos[] = {
        // the picker's row keeps both digests of the password: each comparison finds it
        {"both forms", "0000001001", "418263", true, true, 2},
        {"legacy digests", "0000001001", "418263", true, false, 1},
        {"MD5 digest", "0000001001", "418263", false, true, 1},
        {"wrong password", "0000001001", "418264", true, true, 0},
        // the code is compared as stored: ten digits
        {"code not padded", "1001", "418263", true, true, 0},
        {"another user's code", "0000001002", "418263", true, true, 0},
    };
    for (const Caso &k : casos) {
        // the entry field of the scanner sends upper case; digits are left as they are
        const QString senha = QString::fromLatin1(k.senha).toUpper();
        const QString semValor = u"-"_s;
        Query q(&db());
        q.SQL().SetText(identificacao);
        q.ParamByName(u"CODEXT"_s).SetAsString(QString::fromLatin1(k.codigo));
        q.ParamByName(u"SENHA1"_s).SetAsString(k.antigas ? CodificaSenha(u"001"_s, u"     8"_s, 1, senha) : semValor);
        q.ParamByName(u"SENHA2"_s).SetAsString(k.antigas ? CodificaSenha(u"001"_s, u"     8"_s, 2, senha) : semValor);
        q.ParamByName(u"CSENHA"_s).SetAsString(k.md5 ? DigestParaHex(MD5Texto(senha.trimmed())) : semValor);
        q.Open();
        EXPECT_EQ(q.RecordCount(), k.linhas) << k.nome;
        for (q.First(); !q.Eof(); q.Next()) {
            EXPECT_EQ(q.FieldByName(u"CODUSU"_s).AsString(), u"     8"_s) << k.nome;
            EXPECT_EQ(q.FieldByName(u"PERMIS"_s).AsString().mid(82, 1), u"S"_s) << k.nome;   // 83
        }
    }

    // The supervisor at the packing scanner: code and digests compared trimmed and upper case.
    Query q(&db());
    q.SQL().SetText(u"SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM TT_USU"
                    " WHERE upper(LTRIM(RTRIM(CODEXT))) = :CODEXT AND upper(LTRIM(RTRIM(CSENHA))) = :CSENHA"_s);
    q.ParamByName(u"CODEXT"_s).SetAsString(u"0000001004"_s);
    q.ParamByName(u"CSENHA"_s).SetAsString(DigestParaHex(MD5Texto(u"741596"_s)));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    const QString permis = q.FieldByName(u"PERMIS"_s).AsString();
    EXPECT_EQ(permis.mid(83, 2), u"SS"_s);   // 84 confirm, 85 redo
}

TEST_F(DemoEntregas, DeliveryRoutinesOnTheDayDocuments)
{
    // Quantities still to pick (hand-worked from the documents).
    struct Caso { const char *item, *argumentos; double esperado; };
    const Caso casos[] = {
        {"DAV 123 item 1, nothing picked", "NULL, NULL, NULL, '001', 'O', '00000123', 1", 2},
        {"DAV 124 item 1, 3 picked in two rows", "NULL, NULL, NULL, '001', 'O', '00000124', 1", 0},
        {"DAV 126 item 2, 2 of 3 to deliver", "NULL, NULL, NULL, '001', 'O', '00000126', 2", 2},
        {"DAV 127 item 1, picked on the load", "NULL, NULL, NULL, '001', 'O', '00000127', 1", 0},
        {"DAV 127 item 2, pending", "NULL, NULL, NULL, '001', 'O', '00000127', 2", 2},
        {"note 2001 socks, 2 boxes picked", "'001', '      2001', 1, NULL, NULL, NULL, NULL", 0},
        {"note 2002 item 1, goods went through the DAV", "'001', '      2002', 1, NULL, NULL, NULL, NULL", 1},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(dbtest::Numero(db(), u"SELECT QTD_A_SEPARAR(%1)"_s.arg(QString::fromLatin1(k.argumentos))), k.esperado) << k.item;

    // Totals of Paulo's load: the T-shirt picked on it (0.200 kg, 0.002 m3, 49.90); the
    // manifest's items are closed ('E'), which the distribution does not add up.
    const QString carga = dbtest::Valor(db(), u"SELECT sequen FROM tt_rom WHERE placas = 'RPD7830'"_s).toString();
    const QString romaneio = dbtest::Valor(db(), u"SELECT sequen FROM tt_rom WHERE placas = 'RPD4521'"_s).toString();
    EXPECT_EQ(dbtest::Numero(db(), u"SELECT GRANDEZAS_CARGA('P', '001', :S)"_s, {{u"S"_s, carga}}), 0.20);
    EXPECT_EQ(dbtest::Numero(db(), u"SELECT GRANDEZAS_CARGA('V', '001', :S)"_s, {{u"S"_s, carga}}), 0.0);
    EXPECT_EQ(dbtest::Numero(db(), u"SELECT GRANDEZAS_CARGA('N', '001', :S)"_s, {{u"S"_s, carga}}), 49.90);
    EXPECT_EQ(dbtest::Numero(db(), u"SELECT GRANDEZAS_CARGA('N', '001', :S)"_s, {{u"S"_s, romaneio}}), 0.0);

    // The manifest's items are already linked: linking again writes nothing. Opening the
    // distribution creates the two goods items of the made-to-order DAV, and nothing more,
    // however often it runs.
    const QString retrato = u"SELECT string_agg(filvol || sequen || COALESCE(filrom, '') || COALESCE(seqrom, '')"
                            " || flgest || dathor::text, ',' ORDER BY filvol, sequen) FROM tt_ivo"_s;
    db().StartTransaction();
    const QString antes = dbtest::Valor(db(), retrato).toString();
    dbtest::Executa(db(), u"SELECT VINCULA_ROMANEIO()"_s);
    EXPECT_EQ(dbtest::Valor(db(), retrato).toString(), antes);
    EXPECT_EQ(dbtest::Numero(db(), u"SELECT count(*) FROM tt_ivo"_s), 10.0);
    const QString novos = u"SELECT numite || ':' || flgest || ':' || origem || ':' || temrom || ':' || filvol FROM tt_ivo"
                          " WHERE filped = '001' AND tipped = 'O' AND numped = '00000126' ORDER BY numite"_s;
    for (int vez = 1; vez <= 2; ++vez) {
        dbtest::Executa(db(), u"SELECT CRIA_SEPARACAO('F')"_s);
        EXPECT_EQ(dbtest::Coluna(db(), novos), (QStringList{u"1:A:O:F:001"_s, u"2:A:O:F:001"_s})) << vez;
        EXPECT_EQ(dbtest::Numero(db(), u"SELECT count(*) FROM tt_ivo"_s), 12.0) << vez;
    }
    db().Rollback();
}

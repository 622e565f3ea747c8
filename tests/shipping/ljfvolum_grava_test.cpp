// The volume screen's confirmation at the scanner, against the suite's database: the
// supervisor's code and password, the refusals that write nothing, the rows an assembly
// writes (one delivery-item row per volume of an item, empty volumes left out, unpicked lines
// deleted), the redo of a packed document, a second station confirming the same document, and
// the box labels after the commit.
#include "volume_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shipping/ljdvolum.h"
#include "shipping/ljfvolum.h"
#include "support/testdb.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The delivery items of an order as "item:CONTEM:volume:user", in item and volume order.
QString ItensPedido(const QString &numero)
{
    return u"SELECT string_agg(numite || ':' || COALESCE(trim(to_char(contem, 'FM9990.####')), '-') || ':' "
           "|| COALESCE(trim(seqvol), '-') || ':' || COALESCE(trim(codusu), '-'), ' ' ORDER BY numite, seqvol) "
           "FROM tt_ivo WHERE filped = '001' AND tipped = 'O' AND numped = '%1'"_s.arg(numero);
}

QString Volume(int numero) { return QString::number(numero); }

} // namespace

TEST_F(VolumeTest, ARefusedConfirmationWritesNothing)
{
    Pedido(u"O"_s, u"00000300"_s, {{"CAM100-PT-M", 2}, {"BON300", 1}});
    const QString antes = Valor(ItensPedido(u"00000300"_s)).toString();
    const int volumes = Valor(u"SELECT count(*) FROM tt_vol"_s).toInt();
    struct Caso {
        const char *quando;
        QStringList entradas;   // after everything but the last cap was packed
        bool empacotaTudo;
        QString mensagem;
    };
    const Caso casos[] = {
        {"a unit still in the document lines", {u"U7001"_s, u"S4321"_s}, false, u"Faltam produtos a serem encaixotados!"_s},
        {"no supervisor", {u"S4321"_s}, true, u"Informe o usuário!"_s},
        {"a supervisor without the password", {u"U7001"_s}, true, u"Informe a senha!"_s},
        {"a supervisor without permission 84", {u"U7002"_s, u"S4321"_s}, true, u"Usuário não tem permissão!"_s},
        {"a wrong password", {u"U7001"_s, u"S9999"_s}, true, u"Supervisor ou senha não conferem!"_s},
        {"a password stored with lower-case letters: the scanner sends upper case", {u"U7004"_s, u"SABC1"_s}, true,
         u"Supervisor ou senha não conferem!"_s},
        {"a code with an apostrophe", {u"U7001' OR '1'='1"_s, u"S4321"_s}, true, u"Supervisor ou senha não conferem!"_s},
        {"a password with an apostrophe", {u"U7001"_s, u"S' OR '1'='1"_s}, true, u"Supervisor ou senha não conferem!"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quando);
        Entra(u"P001O00000300"_s);
        ASSERT_TRUE(tela->DocumentoAberto());
        Entra(u"CAM100-PT-M"_s);
        Entra(u"CAM100-PT-M"_s);
        if (c.empacotaTudo)
            Entra(u"BON300"_s);
        for (const QString &entrada : c.entradas)
            Entra(entrada);
        Entra(u"C"_s);
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_TRUE(MensagemDeErro());
        EXPECT_TRUE(tela->DocumentoAberto());
        EXPECT_EQ(Valor(ItensPedido(u"00000300"_s)).toString(), antes);
        EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_vol"_s).toInt(), volumes);
        EXPECT_FALSE(suite->Geral().InTransaction());
        Entra(u"D"_s);
    }
    // the code with an apostrophe is no user, and no statement failed on it
    Entra(u"P001O00000300"_s);
    Entra(u"U7001'"_s);
    EXPECT_EQ(Mensagem(), u"Usuário não encontrado!"_s);
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(VolumeTest, AConfirmedAssemblyKeepsOneDeliveryItemRowPerVolume)
{
    // 5 shirts packed 3 + 2 over volumes 1 and 2, a cap in volume 1, socks never picked and
    // trousers picked as 0; volume 3 started and left empty
    Pedido(u"O"_s, u"00000310"_s, {{"CAM100-PT-M", 5}, {"BON300", 1}, {"MEI500-UN", -1}, {"CAL200-AZ-P", 0}});
    const QString camisa = Valor(u"SELECT sequen FROM tt_ivo WHERE numped = '00000310' AND numite = 1"_s).toString();
    Entra(u"P001O00000310"_s);
    for (const QString &e : {u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"BON300"_s, u"G"_s,
                             u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"G"_s})
        Entra(e);
    ASSERT_EQ(tela->QuantidadeVolumes(), 3);
    const int v3 = UltimoVolume(), v2 = v3 - 1, v1 = v3 - 2;
    Entra(u"U7001"_s);
    EXPECT_EQ(Mensagem(), u"ANA SUPERVISORA"_s);
    EXPECT_FALSE(MensagemDeErro());
    Entra(u"S4321"_s);
    EXPECT_EQ(Mensagem(), u"Senha Armazenada!"_s);
    EXPECT_EQ(W<QLineEdit>("ed_EntradaDado")->text(), QString());
    Entra(u"C"_s);

    EXPECT_FALSE(tela->DocumentoAberto());
    // one row per volume of an item: the row read keeps volume 1, a new row carries volume 2;
    // the lines with nothing picked are gone; every row now the supervisor's
    EXPECT_EQ(Valor(ItensPedido(u"00000310"_s)).toString(),
              u"1:3:%1:20 1:2:%2:20 2:1:%1:20"_s.arg(Volume(v1), Volume(v2)));
    EXPECT_EQ(Valor(u"SELECT contem FROM tt_ivo WHERE filvol = '001' AND sequen = '%1'"_s.arg(camisa)).toDouble(), 3);
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE numped = '00000310' AND numite = 1 AND flgest = 'E' "
                    "AND signat = 0 AND filvol = '001' AND filped = '001' AND tipped = 'O'"_s)
                  .toInt(),
              2);
    // volumes 1 and 2 written with the supervisor and the server's day; volume 3 not, and its
    // number stays used
    EXPECT_EQ(Coluna(u"SELECT trim(sequen) || ':' || filusu || ':' || trim(codusu) || ':' || "
                     "(datvol = date_trunc('day', localtimestamp(0)))::text FROM tt_vol "
                     "WHERE sequen IN ('%1', '%2', '%3') ORDER BY sequen"_s
                         .arg(Volume(v1).rightJustified(10), Volume(v2).rightJustified(10), Volume(v3).rightJustified(10))),
              (QStringList{u"%1:001:20:true"_s.arg(v1), u"%1:001:20:true"_s.arg(v2)}));
    EXPECT_EQ(UltimoVolume(), v3);
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(VolumeTest, ALineLeftInNoVolumeTakesOverTheLineAddedForItsItem)
{
    Pedido(u"O"_s, u"00000320"_s, {{"CAM100-PT-M", 2}});
    const QString camisa = Valor(u"SELECT sequen FROM tt_ivo WHERE numped = '00000320'"_s).toString();
    Entra(u"P001O00000320"_s);
    // 1 in volume 1 (the row read), 1 in volume 2 (an added line); the first taken out again
    // and packed into volume 2: the row read is in no volume, the added line holds 2
    for (const QString &e : {u"CAM100-PT-M"_s, u"G"_s, u"CAM100-PT-M"_s, u"I"_s, u"T"_s, u"CAM100-PT-M"_s, u"E"_s,
                             u"F"_s, u"CAM100-PT-M"_s})
        Entra(e);
    ASSERT_EQ(LinhasVolume(2), (QStringList{u"CAM100-PT-M:2:F"_s}));
    ASSERT_EQ(LinhasVolume(0), (QStringList{u"CAM100-PT-M:0:T"_s}));
    const int v2 = UltimoVolume();
    for (const QString &e : {u"U7005"_s, u"S5678"_s, u"C"_s})   // a supervisor of the legacy digests
        Entra(e);
    ASSERT_FALSE(tela->DocumentoAberto()) << qPrintable(Mensagem());
    // the item keeps its own row, in volume 2 with both units; volume 1 was left empty
    EXPECT_EQ(Valor(ItensPedido(u"00000320"_s)).toString(), u"1:2:%1:24"_s.arg(v2));
    EXPECT_EQ(Valor(u"SELECT sequen FROM tt_ivo WHERE numped = '00000320'"_s).toString(), camisa);
    EXPECT_EQ(VolumesGravados(v2 - 1, v2), (QStringList{Volume(v2)}));
}

TEST_F(VolumeTest, ARedoDetachesExactlyThatDocumentAndOpensItForPacking)
{
    // order 330 in volumes 930 and 931, with signatures of their own; a DAV of another type with
    // the same number in volume 932
    Pedido(u"O"_s, u"00000330"_s, {{"CAM100-PT-M", 2}, {"BON300", 1}});
    Pedido(u"X"_s, u"00000330"_s, {{"BON300", 1}});
    Encaixota(u"O"_s, u"00000330"_s, u"930"_s);
    Encaixota(u"X"_s, u"00000330"_s, u"932"_s);
    Executa(uR"(INSERT INTO tt_vol (filvol, sequen) VALUES ('001', '       931');
UPDATE tt_ivo SET seqvol = '       931', signat = 7 WHERE numped = '00000330' AND tipped = 'O' AND numite = 2;
UPDATE tt_ivo SET signat = 5 WHERE numped = '00000330' AND tipped = 'O' AND numite = 1;)"_s);
    int chamadas = 0;
    ImprimeEtiquetasCaixas = [&](TdmVolume &, const DocumentoEtiquetaVolume &) { ++chamadas; };

    Entra(u"P001O00000330"_s);
    ASSERT_TRUE(tela->Refazer());
    // a supervisor without permission 85 cannot redo
    for (const QString &e : {u"U7003"_s, u"S4321"_s, u"C"_s})
        Entra(e);
    EXPECT_EQ(Mensagem(), u"Usuário não tem permissão!"_s);
    EXPECT_TRUE(tela->Refazer());

    // "Q" confirms a redo as "C" does, without labels
    for (const QString &e : {u"U7001"_s, u"S4321"_s, u"Q"_s})
        Entra(e);
    EXPECT_FALSE(ImprimeEtiquetasVolume);
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(Coluna(u"SELECT numite || ':' || COALESCE(trim(seqvol), '-') || ':' || signat FROM tt_ivo "
                     "WHERE numped = '00000330' AND tipped = 'O' ORDER BY numite"_s),
              (QStringList{u"1:-:5"_s, u"2:-:7"_s}));
    EXPECT_EQ(Coluna(u"SELECT trim(seqvol) FROM tt_ivo WHERE numped = '00000330' AND tipped = 'X'"_s),
              (QStringList{u"932"_s}));
    EXPECT_EQ(Coluna(u"SELECT trim(sequen) FROM tt_vol WHERE sequen IN ('       930', '       931', '       932')"_s),
              (QStringList{u"932"_s}));

    // the document again, ready for packing: volume 1 started, nothing in any volume
    EXPECT_TRUE(tela->DocumentoAberto());
    EXPECT_FALSE(tela->Refazer());
    EXPECT_EQ(W<QLabel>("lb_NumDocumento")->text(), u"001 O/00000330"_s);
    EXPECT_EQ(dm->qr_Volume->RecordCount(), 1);
    EXPECT_EQ(LinhasVolume(1), QStringList());
    EXPECT_EQ(LinhasDocumento(), (QStringList{u"CAM100-PT-M:2"_s, u"BON300:1"_s}));
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(VolumeTest, AFailedRedoIsReportedAndTheDocumentStaysPacked)
{
    Pedido(u"O"_s, u"00000340"_s, {{"BON300", 1}});
    Encaixota(u"O"_s, u"00000340"_s, u"940"_s);
    Executa(uR"(CREATE FUNCTION teste_recusa_340() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.numped = '00000340' THEN RAISE EXCEPTION 'item travado pelo teste'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_teste_recusa_340 BEFORE UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION teste_recusa_340();)"_s);
    Entra(u"P001O00000340"_s);
    for (const QString &e : {u"U7001"_s, u"S4321"_s, u"C"_s})
        Entra(e);
    Executa(u"DROP TRIGGER tg_teste_recusa_340 ON tt_ivo; DROP FUNCTION teste_recusa_340();"_s);

    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().first().text,
              u"Não foi possível completar a Transação. Erro: item travado pelo teste"_s);
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    EXPECT_EQ(Coluna(u"SELECT trim(seqvol) FROM tt_ivo WHERE numped = '00000340'"_s), (QStringList{u"940"_s}));
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_vol WHERE sequen = '       940'"_s).toInt(), 1);
    // opened again: still packed, so again for a redo
    EXPECT_TRUE(tela->DocumentoAberto());
    EXPECT_TRUE(tela->Refazer());
    EXPECT_FALSE(suite->Geral().InTransaction());
}

TEST_F(VolumeTest, ASecondStationConfirmingTheSameDocumentAfterTheFirstIsRefused)
{
    Pedido(u"O"_s, u"00000350"_s, {{"CAM100-PT-M", 2}, {"BON300", 1}});
    Connection conexao(u"SegundaEstacaoVolume"_s);
    conexao.Open(testdb::params(suite->Name()));
    TdmVolume dados2(conexao);
    auto estacao2 = std::make_unique<TfrmVolume>(dados2);
    estacao2->setAttribute(Qt::WA_DeleteOnClose, false);
    estacao2->show();

    Entra(u"P001O00000350"_s);
    Entra(u"P001O00000350"_s, estacao2.get());
    for (const QString &e : {u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"BON300"_s, u"U7001"_s, u"S4321"_s})
        Entra(e);
    for (const QString &e : {u"CAM100-PT-M"_s, u"BON300"_s, u"G"_s, u"CAM100-PT-M"_s, u"U7001"_s, u"S4321"_s, u"C"_s})
        Entra(e, estacao2.get());
    ASSERT_FALSE(estacao2->DocumentoAberto());
    const QString escrito = Valor(ItensPedido(u"00000350"_s)).toString();
    const int volumesEscritos = Valor(u"SELECT count(*) FROM tt_vol"_s).toInt();

    Entra(u"C"_s);
    EXPECT_EQ(Mensagem(), u"Esta NF/Pedido foi alterada em outra estação!"_s);
    EXPECT_EQ(Segunda(), u"Desfaça e abra o documento novamente."_s);
    EXPECT_TRUE(MensagemDeErro());
    EXPECT_TRUE(tela->DocumentoAberto());
    EXPECT_EQ(Valor(ItensPedido(u"00000350"_s)).toString(), escrito);
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_vol"_s).toInt(), volumesEscritos);
    EXPECT_FALSE(suite->Geral().InTransaction());
    // what the packer did stays on the screen
    EXPECT_EQ(LinhasVolume(1), (QStringList{u"CAM100-PT-M:2:T"_s, u"BON300:1:T"_s}));
    estacao2.reset();
}

TEST_F(VolumeTest, BoxLabelsComeAfterTheCommit)
{
    struct Chamada {
        DocumentoEtiquetaVolume documento;
        int volumesGravados = -1;
    };
    QList<Chamada> chamadas;
    const auto grava = [&](TdmVolume &, const DocumentoEtiquetaVolume &d) {
        // another session already sees the volumes: the labels follow the commit
        Connection outra(u"EtiquetasVolume"_s);
        outra.Open(testdb::params(suite->Name()));
        Query q(&outra);
        q.SQL().SetText(u"SELECT count(*) FROM tt_ivo WHERE seqvol IS NOT NULL AND "
                        "((numped = :P AND filped = '001') OR (seqive = :S AND filive = '001'))"_s);
        q.ParamByName(u"P"_s).SetAsString(d.numped);
        q.ParamByName(u"S"_s).SetAsString(d.seqive);
        q.Open();
        chamadas << Chamada{d, q.Fields(0).AsInteger()};
    };
    const auto falha = [&](TdmVolume &, const DocumentoEtiquetaVolume &) {
        throw Exception(u"Impressora sem papel"_s);
    };
    struct Caso {
        const char *quando;
        std::function<void(TdmVolume &, const DocumentoEtiquetaVolume &)> impressao;
        QString entrada, confirmacao;
        int chamadas;
        QString mensagem, segunda;
        bool erro;
    };
    const Caso casos[] = {
        {"labels not available yet", nullptr, u"P001O00000360"_s, u"Q"_s, 0, u"Volumes gravados!"_s,
         u"As etiquetas de caixa ainda não estão disponíveis nesta versão."_s, false},
        {"an order's labels", grava, u"P001O00000361"_s, u"Q"_s, 1, QString(), QString(), false},
        {"F12 keeps the last choice", grava, u"P001O00000362"_s, u"F12"_s, 1, QString(), QString(), false},
        {"a note's labels", grava, u"N0011 001000363"_s, u"Q"_s, 1, QString(), QString(), false},
        {"a failing print", falha, u"P001O00000364"_s, u"Q"_s, 0,
         u"Volumes gravados; etiquetas não impressas: Impressora sem papel"_s, QString(), true},
        {"C prints none", grava, u"P001O00000365"_s, u"C"_s, 0, QString(), QString(), false},
    };
    for (int i = 360; i <= 365; ++i)
        if (i == 363)
            Nota(363, 9363, {{"BON300", 1}});
        else
            Pedido(u"O"_s, u"00000%1"_s.arg(i), {{"BON300", 1}});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quando);
        chamadas.clear();
        ImprimeEtiquetasCaixas = c.impressao;
        for (const QString &e : {c.entrada, u"BON300"_s, u"U7001"_s, u"S4321"_s})
            Entra(e);
        if (c.confirmacao == u"F12"_s)
            Tecla(Qt::Key_F12);
        else
            Entra(c.confirmacao);
        // written whatever the labels did, and the screen idle
        EXPECT_FALSE(tela->DocumentoAberto());
        EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE seqvol IS NOT NULL AND "
                        "(numped = '%1' OR (seqive = '      9363' AND %2))"_s
                            .arg(c.entrada.right(8), c.entrada.startsWith(u'N') ? u"true"_s : u"false"_s))
                      .toInt(),
                  1);
        ASSERT_EQ(chamadas.size(), c.chamadas);
        if (c.chamadas) {
            EXPECT_EQ(chamadas.first().volumesGravados, 1);
            const DocumentoEtiquetaVolume &d = chamadas.first().documento;
            if (c.entrada.startsWith(u'N'))
                EXPECT_EQ(QStringList({d.filped, d.filive, d.seqive}), (QStringList{QString(), u"001"_s, u"      9363"_s}));
            else
                EXPECT_EQ(QStringList({d.filped, d.numped, d.tipped, d.filive}),
                          (QStringList{u"001"_s, c.entrada.right(8), u"O"_s, QString()}));
        }
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(Mensagem(), c.mensagem);
            EXPECT_EQ(Segunda(), c.segunda);
            EXPECT_EQ(MensagemDeErro(), c.erro);
        } else {
            EXPECT_EQ(Titulo(), u"Produto"_s);
        }
    }
}

TEST_F(VolumeTest, AFailedWriteKeepsWhatWasPackedAndASecondTryWritesItOnce)
{
    // both shirts end in volume 2: the row read left in no volume, an added line holding 2;
    // volume 1 started and emptied again
    Pedido(u"O"_s, u"00000370"_s, {{"CAM100-PT-M", 2}});
    const QString camisa = Valor(u"SELECT sequen FROM tt_ivo WHERE numped = '00000370'"_s).toString();
    Entra(u"P001O00000370"_s);
    for (const QString &e : {u"CAM100-PT-M"_s, u"G"_s, u"CAM100-PT-M"_s, u"I"_s, u"T"_s, u"CAM100-PT-M"_s, u"E"_s,
                             u"F"_s, u"CAM100-PT-M"_s, u"U7001"_s, u"S4321"_s})
        Entra(e);
    const int v2 = UltimoVolume();
    Executa(uR"(CREATE FUNCTION teste_recusa_370() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.numped = '00000370' THEN RAISE EXCEPTION 'gravação recusada pelo teste'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_teste_recusa_370 BEFORE INSERT OR UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION teste_recusa_370();)"_s);
    Entra(u"C"_s);
    Executa(u"DROP TRIGGER tg_teste_recusa_370 ON tt_ivo; DROP FUNCTION teste_recusa_370();"_s);

    EXPECT_EQ(Mensagem(), u"gravação recusada pelo teste"_s);
    EXPECT_TRUE(MensagemDeErro());
    ASSERT_TRUE(tela->DocumentoAberto());
    // nothing written, and the screen still shows the two volumes and what is in them
    EXPECT_EQ(Valor(ItensPedido(u"00000370"_s)).toString(), u"1:2:-:1"_s);
    EXPECT_EQ(VolumesGravados(v2 - 1, v2), QStringList());
    EXPECT_EQ(dm->qr_Volume->RecordCount(), 2);
    EXPECT_EQ(LinhasVolume(2), (QStringList{u"CAM100-PT-M:2:T"_s}));
    EXPECT_EQ(LinhasVolume(0), QStringList());
    EXPECT_FALSE(suite->Geral().InTransaction());

    // the same supervisor confirms again: the item's own row, once, with both units
    Entra(u"C"_s);
    ASSERT_FALSE(tela->DocumentoAberto()) << qPrintable(Mensagem());
    EXPECT_EQ(Valor(ItensPedido(u"00000370"_s)).toString(), u"1:2:%1:20"_s.arg(v2));
    EXPECT_EQ(Valor(u"SELECT sequen FROM tt_ivo WHERE numped = '00000370'"_s).toString(), camisa);
    EXPECT_EQ(VolumesGravados(v2 - 1, v2), (QStringList{Volume(v2)}));
}

// The till sells the jogger trousers (a sale document and a DAV, written by the till program),
// and the shipping floor picks and packs the DAV.
#include "dia_da_loja.h"

#include "shipping/ljfsepme.h"
#include "shipping/ljfvolum.h"
#include "support/screenshot.h"

#include <QFile>
#include <QIODevice>
#include <QLabel>

namespace diadaloja {

namespace {

// The DAV's delivery items as "item:state:picked:volume:user", by item.
const QString kSqlEntregas =
    u"SELECT numite || ':' || flgest || ':' || COALESCE(to_char(contem, 'FM9990.####'), '') || ':'"
    " || COALESCE(trim(seqvol), '') || ':' || trim(codusu) FROM tt_ivo WHERE filped = '001' AND tipped = 'O'"
    " AND numped = '%1' ORDER BY numite, sequen"_s;

// The till program writes its documents: the counter sale of one black M (note 2201, to the
// walk-in customer, taken at once) and DAV 128 of Fernanda Lima, two black G delivered directly
// (type 1) and a blue G delivered by the store (type 2), marked for the load distribution.
const QString kSqlVendas = uR"SQL(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven, codven,
                    filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat, ufloja,
                    vlrnot, descon, vlrliq, flgnfe, modnot, flgext)
VALUES ('001', '      2201', '001', '1 ', '  2201', 0, localtimestamp(0), 'Q', 'T', '001', '     3', '001', '     3',
        '001', '     1', '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'F', 129.90, 0, 129.90, '1', '55', 'F');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filvdd, codvdd, sitkit, sitmov, lanest,
                    tippro, tip001, qtdmov, vlrmov, vlruni, ven_dathor)
VALUES ('001', '      2201', 1, '001', '%1', 1, 12, 0, '001', '     3', '2', 'N', 'S', '0', 'M', 1, 129.90, 129.90,
        localtimestamp(0));
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument, filfat, numfat,
                    filcob, numcob, filven, codven, filpgt, codpgt, ped_em, datapr, datent, vlrtot, tipent,
                    aprcli, aprova, predav, flgbon, comand, dddcli, telcli, e_mail, obsorc)
VALUES ('001', 'O', '00000128', 'A', '001', 1, '001', '   208', '001', 1, '001', 1, '001', 1, '001', '     3',
        '001', '  1', localtimestamp(0), localtimestamp(0), date_trunc('day', localtimestamp(0)) + interval '1 day',
        389.70, '1', 'A', 'A', 'D', 'F', 'F', '11', '50501234', 'fernanda.lima@example.com', 'ENTREGAR À TARDE.');
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filres, codmul,
                    qtdite, vlrite, vlrent, vlrcus, vlrpgt, flgest, entreg, perent, flgivo)
VALUES ('001', 'O', '00000128', 1, 1, '001', '%1', 1, 13, '1', '001', 0, 2, 129.90, 129.90, 116.00, 259.80, 'R',
        date_trunc('day', localtimestamp(0)) + interval '1 day', 'T', 'A'),
       ('001', 'O', '00000128', 2, 2, '001', '%1', 3, 13, '2', '001', 0, 1, 129.90, 129.90, 58.00, 129.90, 'R',
        date_trunc('day', localtimestamp(0)) + interval '1 day', 'T', 'P');
)SQL"_s;

} // namespace

// The till program writes the counter sale and the DAV as another program sharing the database
// does: the sale takes the black M out of the stock at once, the DAV reserves its goods.
void DiaDaLoja::CaixaVende()
{
    outra.ExecuteDirect(kSqlVendas.arg(dia.codmat));
    dia.dav = u"00000128"_s;
    const QString azulG = dia.novaReferencia;
    EXPECT_EQ(Saldos(), (QStringList{u"JOG900-AZ-M|0|3|0"_s, u"JOG900-PT-G|0|6|2"_s, u"JOG900-PT-M|0|5|0"_s,
                                     azulG + u"|0|4|1"_s}));
}

// The picker, at "Separação": F8, the DAV's key, her code and password. The blue G is already
// separated onto its load by the dispatcher; she scans the barcodes of the two black G she takes
// from the shelf and closes the picking ("C"). Another station reads each count as it is
// scanned, and the DAV's delivery items closed.
void DiaDaLoja::SeparadorSeparaODav()
{
    // the export file the order program left for the DAV
    const QString exportado = pedidos.filePath(u"001/%1.txt"_s.arg(dia.dav));
    {
        QFile f(exportado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("001O" + dia.dav.toLatin1() + "\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(Entra(road::kSeparador));
    auto *separacao = AbrePeloMenu<TfrmSeparacaoMer>(u"ProdutosSeparacao"_s, u"frmSeparacaoMer"_s);
    ASSERT_NE(separacao, nullptr);
    auto *entrada = Em<MaskEdit>(separacao, "edEntrada");
    const auto mensagem = [separacao] { return separacao->findChild<QLabel *>(u"lbDESMAT"_s)->text(); };
    QTest::keyClick(entrada, Qt::Key_F8);
    Le(entrada, u"001O"_s + dia.dav);
    Le(entrada, u"U"_s + road::kSeparador.codigo);
    QTest::keyClick(entrada, Qt::Key_F11);
    Le(entrada, road::kSeparador.senha);
    ASSERT_TRUE(separacao->TemDocumento()) << mensagem().toStdString();
    const QString separador = Valor(u"SELECT trim(codusu) FROM tt_usu WHERE apeusu = 'SEPARADOR'"_s).toString();
    const QString expedidor = Valor(u"SELECT trim(codusu) FROM tt_usu WHERE apeusu = 'EXPEDIDOR'"_s).toString();
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav)),
              (QStringList{u"1:A:::"_s + separador, u"2:P:1::"_s + expedidor}));
    Le(entrada, kItens[1].barras);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav)).value(0), u"1:A:1::"_s + separador);
    Le(entrada, kItens[1].barras);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav)).value(0), u"1:A:2::"_s + separador);
    EXPECT_EQ(separacao->PendenciaAtual(), 0);
    SalvaTela(separacao, u"dia_separacao"_s);
    Le(entrada, u"C"_s);
    EXPECT_FALSE(separacao->TemDocumento()) << mensagem().toStdString();
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav)), (QStringList{u"1:E:2::"_s + separador, u"2:E:1::"_s + expedidor}));
    EXPECT_FALSE(QFile::exists(exportado));
    EXPECT_EQ(Avisos(), QStringList());
    Fecha(u"frmSeparacaoMer"_s);
}

// The packer, at "Montagem de Volumes": "P" and the DAV's key, the references of the three pairs
// as she puts them in the box, then her own code and password (she may confirm volumes) and
// "Q". Another station reads the volume on every delivery item, with her as the one who packed.
void DiaDaLoja::EmbaladorEmbalaODav()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kEmbalador));
    auto *volume = AbrePeloMenu<TfrmVolume>(u"ProdutosMontagemdeVolumes"_s, u"frmVolume"_s);
    ASSERT_NE(volume, nullptr);
    auto *entrada = Em<MaskEdit>(volume, "ed_EntradaDado");
    const auto mensagem = [volume] { return volume->findChild<QLabel *>(u"lb_DESMAT"_s)->text(); };
    const int ultimo = Valor(u"SELECT ultcod FROM tt_cod WHERE filcod = '001' AND codtab = 'VOL'"_s).toInt();
    Le(entrada, u"P001O"_s + dia.dav);
    ASSERT_TRUE(volume->DocumentoAberto()) << mensagem().toStdString();
    for (const QString &e : {u"JOG900-PT-G"_s, u"JOG900-PT-G"_s, dia.novaReferencia})
        Le(entrada, e);
    SalvaTela(volume, u"dia_montagem"_s);
    for (const QString &e : QStringList{u"U"_s + road::kEmbalador.codigo, u"S"_s + road::kEmbalador.senha, u"Q"_s})
        Le(entrada, e);
    EXPECT_FALSE(volume->DocumentoAberto()) << mensagem().toStdString();
    const QString embalador = Valor(u"SELECT trim(codusu) FROM tt_usu WHERE apeusu = 'EMBALADOR'"_s).toString();
    const QString v1 = QString::number(ultimo + 1);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav)),
              (QStringList{u"1:E:2:"_s + v1 + u':' + embalador, u"2:E:1:"_s + v1 + u':' + embalador}));
    EXPECT_EQ(Valor(u"SELECT filusu || trim(codusu) FROM tt_vol WHERE filvol = '001' AND sequen = lpad('%1', 10)"_s.arg(v1))
                  .toString(),
              u"001"_s + embalador);
    EXPECT_EQ(Avisos(), QStringList());
    // the box's label: the customer, volume 1 of 1
    const QString etiqueta = UltimaImpressao(u"dia_etiqueta_caixa"_s);
    for (const QString &t : {u"FERNANDA LIMA"_s, u"1/1"_s})
        EXPECT_TRUE(etiqueta.contains(t)) << t.toStdString() << "\n" << etiqueta.toStdString();
    Fecha(u"frmVolume"_s);
}


} // namespace diadaloja

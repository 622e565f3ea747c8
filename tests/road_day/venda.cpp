// The till sells the jogger trousers (a sale document and a DAV, written by the till program),
// and the shipping floor picks and packs the DAV.
#include "dia_da_loja.h"

#include "shipping/ljfsepme.h"
#include "shipping/ljfvolum.h"
#include "support/screenshot.h"

#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace diadaloja {

namespace {

// The DAV's delivery items as "item:state:picked:volume:user", by item.
const QString kSqlEntregas =
    u"SELECT numite || ':' || flgest || ':' || COALESCE(to_char(contem, 'FM9990.####'), '') || ':'"
    " || COALESCE(trim(seqvol), '') || ':' || trim(codusu) FROM tt_ivo WHERE filped = '001' AND tipped = 'O'"
    " AND numped = '%1' ORDER BY numite, sequen"_s;

// The till program's documents, as it writes them. A counter sale of branch 001 (its number, to
// the walk-in customer, taken at once) of one grade item of the product at a price.
QString SqlVendaBalcao(int nota, const QString &codmat, int cor, int tam, const QString &preco)
{
    return uR"SQL(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven, codven,
                    filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat, ufloja,
                    vlrnot, descon, vlrliq, flgnfe, modnot, flgext)
VALUES ('001', lpad('%1', 10), '001', '1 ', lpad('%1', 6), 0, localtimestamp(0), 'Q', 'T', '001', '     3', '001', '     3',
        '001', '     1', '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'F', %5, 0, %5, '1', '55', 'F');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filvdd, codvdd, sitkit, sitmov, lanest,
                    tippro, tip001, qtdmov, vlrmov, vlruni, ven_dathor)
VALUES ('001', lpad('%1', 10), 1, '001', '%2', %3, %4, 0, '001', '     3', '2', 'N', 'S', '0', 'M', 1, %5, %5,
        localtimestamp(0));
)SQL"_s.arg(QString::number(nota), codmat, QString::number(cor), QString::number(tam), preco);
}

// A DAV of branch 001 for the customer, with its phone, e-mail and note, of the value given,
// open; to deliver tomorrow.
QString SqlDav(const QString &numped, const QString &codcli, const QString &valor, const QString &ddd,
               const QString &telefone, const QString &email = u"NULL"_s, const QString &observacao = u"NULL"_s)
{
    return uR"SQL(
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument, filfat, numfat,
                    filcob, numcob, filven, codven, filpgt, codpgt, ped_em, datapr, datent, vlrtot, tipent,
                    aprcli, aprova, predav, flgbon, comand, dddcli, telcli, e_mail, obsorc)
VALUES ('001', 'O', '%1', 'A', '001', 1, '001', '%2', '001', 1, '001', 1, '001', 1, '001', '     3',
        '001', '  1', localtimestamp(0), localtimestamp(0), date_trunc('day', localtimestamp(0)) + interval '1 day',
        %3, '1', 'A', 'A', 'D', 'F', 'F', '%4', '%5', %6, %7);
)SQL"_s.arg(numped, codcli, valor, ddd, telefone, email, observacao);
}

// A reserved item of a DAV (its number) of the product's grade item: delivery type (1 directly,
// 2 by the store), quantity, unit price and cost, marked for the load distribution ("P") or not
// ("A"); to deliver tomorrow.
QString SqlItemDav(const QString &numped, int numite, const QString &codmat, int cor, int tam, char tipent, int qtd,
                   const QString &preco, const QString &custo, char distribuicao)
{
    return uR"SQL(
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filres, codmul,
                    qtdite, vlrite, vlrent, vlrcus, vlrpgt, flgest, entreg, perent, flgivo)
VALUES ('001', 'O', '%1', %2, %2, '001', '%3', %4, %5, '%6', '001', 0, %7, %8, %8, %7 * %9, %7 * %8, 'R',
        date_trunc('day', localtimestamp(0)) + interval '1 day', 'T', '%10');
)SQL"_s.arg(numped, QString::number(numite), codmat, QString::number(cor), QString::number(tam), QString(QChar(tipent)),
           QString::number(qtd), preco, custo, QString(QChar(distribuicao)));
}

} // namespace

// The till program writes the counter sale of one black M (note 2201) and DAV 128 of Fernanda
// Lima, two black G delivered directly (type 1) and a blue G delivered by the store (type 2),
// marked for the load distribution, as another program sharing the database does: the sale
// takes the black M out of the stock at once, the DAV reserves its goods.
void DiaDaLoja::CaixaVende()
{
    outra.ExecuteDirect(SqlVendaBalcao(2201, dia.codmat, 1, 12, u"129.90"_s) +
                        SqlDav(u"00000128"_s, u"   208"_s, u"389.70"_s, u"11"_s, u"50501234"_s,
                               u"'fernanda.lima@example.com'"_s, u"'ENTREGAR À TARDE.'"_s) +
                        SqlItemDav(u"00000128"_s, 1, dia.codmat, 1, 13, '1', 2, u"129.90"_s, u"58.00"_s, 'A') +
                        SqlItemDav(u"00000128"_s, 2, dia.codmat, 3, 13, '2', 1, u"129.90"_s, u"58.00"_s, 'P'));
    dia.dav = u"00000128"_s;
    const QString azulG = dia.novaReferencia;
    EXPECT_EQ(Saldos(), (QStringList{u"JOG900-AZ-M|0|3|0"_s, u"JOG900-PT-G|0|6|2"_s, u"JOG900-PT-M|0|5|0"_s,
                                     azulG + u"|0|4|1"_s}));
}

// The user's code (trimmed) of that nickname.
QString DiaDaLoja::CodigoDe(const QString &apelido)
{
    return Valor(u"SELECT trim(codusu) FROM tt_usu WHERE apeusu = '%1'"_s.arg(apelido)).toString();
}

// The picker opens the DAV at "Separação": the export file the order program left for it, F8,
// the DAV's key, her code and password. The screen, the DAV loaded.
TfrmSeparacaoMer *DiaDaLoja::AbreSeparacao(const QString &dav)
{
    {
        QFile f(pedidos.filePath(u"001/%1.txt"_s.arg(dav)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("001O" + dav.toLatin1() + "\r\n");
    }
    Entra(road::kSeparador);
    auto *separacao = AbrePeloMenu<TfrmSeparacaoMer>(u"ProdutosSeparacao"_s, u"frmSeparacaoMer"_s);
    if (!separacao)
        return nullptr;
    auto *entrada = Em<MaskEdit>(separacao, "edEntrada");
    QTest::keyClick(entrada, Qt::Key_F8);
    Le(entrada, u"001O"_s + dav);
    Le(entrada, u"U"_s + road::kSeparador.codigo);
    QTest::keyClick(entrada, Qt::Key_F11);
    Le(entrada, road::kSeparador.senha);
    EXPECT_TRUE(separacao->TemDocumento()) << separacao->findChild<QLabel *>(u"lbDESMAT"_s)->text().toStdString();
    return separacao->TemDocumento() ? separacao : nullptr;
}

// The picker, at "Separação": F8, the DAV's key, her code and password. The blue G is already
// separated onto its load by the dispatcher; she scans the barcodes of the two black G she takes
// from the shelf and closes the picking ("C"). Another station reads each count as it is
// scanned, and the DAV's delivery items closed.
void DiaDaLoja::SeparadorSeparaODav()
{
    TfrmSeparacaoMer *separacao = AbreSeparacao(dia.dav);
    ASSERT_NE(separacao, nullptr);
    auto *entrada = Em<MaskEdit>(separacao, "edEntrada");
    const auto mensagem = [separacao] { return separacao->findChild<QLabel *>(u"lbDESMAT"_s)->text(); };
    const QString separador = CodigoDe(u"SEPARADOR"_s);
    const QString expedidor = CodigoDe(u"EXPEDIDOR"_s);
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
    EXPECT_FALSE(QFile::exists(pedidos.filePath(u"001/%1.txt"_s.arg(dia.dav))));
    EXPECT_EQ(Avisos(), QStringList());
    Fecha(u"frmSeparacaoMer"_s);
}

// The packer, at "Montagem de Volumes": "P" and the DAV's key, the references of the three pairs
// as she puts them in the box, then her own code and password (she may confirm volumes) and
// "Q". Another station reads the volume on every delivery item, with her as the one who packed.
void DiaDaLoja::EmbaladorEmbalaODav()
{
    const QString volume = EmbalaODav(dia.dav, {u"JOG900-PT-G"_s, u"JOG900-PT-G"_s, dia.novaReferencia}, u"dia_montagem"_s);
    const QString embalador = CodigoDe(u"EMBALADOR"_s);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav)),
              (QStringList{u"1:E:2:"_s + volume + u':' + embalador, u"2:E:1:"_s + volume + u':' + embalador}));
    // the box's label: the customer, volume 1 of 1
    const QString etiqueta = UltimaImpressao(u"dia_etiqueta_caixa"_s);
    for (const QString &t : {u"FERNANDA LIMA"_s, u"1/1"_s})
        EXPECT_TRUE(etiqueta.contains(t)) << t.toStdString() << "\n" << etiqueta.toStdString();
}

// The packer, at "Montagem de Volumes": "P" and the DAV's key, the codes of the goods as she puts
// them in the box, then her own code and password (she may confirm volumes) and "Q". Another
// station reads the new volume packed by her. Its number.
QString DiaDaLoja::EmbalaODav(const QString &dav, const QStringList &leituras, const QString &tela)
{
    Entra(road::kEmbalador);
    auto *volume = AbrePeloMenu<TfrmVolume>(u"ProdutosMontagemdeVolumes"_s, u"frmVolume"_s);
    if (!volume)
        return {};
    auto *entrada = Em<MaskEdit>(volume, "ed_EntradaDado");
    const auto mensagem = [volume] { return volume->findChild<QLabel *>(u"lb_DESMAT"_s)->text(); };
    const int ultimo = Valor(u"SELECT ultcod FROM tt_cod WHERE filcod = '001' AND codtab = 'VOL'"_s).toInt();
    Le(entrada, u"P001O"_s + dav);
    EXPECT_TRUE(volume->DocumentoAberto()) << mensagem().toStdString();
    for (const QString &e : leituras)
        Le(entrada, e);
    SalvaTela(volume, tela);
    for (const QString &e : QStringList{u"U"_s + road::kEmbalador.codigo, u"S"_s + road::kEmbalador.senha, u"Q"_s})
        Le(entrada, e);
    EXPECT_FALSE(volume->DocumentoAberto()) << mensagem().toStdString();
    const QString embalador = CodigoDe(u"EMBALADOR"_s);
    const QString v1 = QString::number(ultimo + 1);
    EXPECT_EQ(Valor(u"SELECT filusu || trim(codusu) FROM tt_vol WHERE filvol = '001' AND sequen = lpad('%1', 10)"_s.arg(v1))
                  .toString(),
              u"001"_s + embalador);
    EXPECT_EQ(Avisos(), QStringList());
    Fecha(u"frmVolume"_s);
    return v1;
}


// The till program writes the second day's documents: the counter sale of the black P (note
// 2203) takes it out of the stock; DAV 129 of Ricardo Alves, two black M and the black G
// delivered directly, the blue G delivered by the store and marked for the load distribution,
// and DAV 130 of Luciana Pereira, a blue G delivered directly, reserve their goods. Luciana Pereira asks for a second blue G, and
// the till changes her DAV to two; then she gives it up, and the till cancels it: its
// reservation ends, DAV 129's stays.
void DiaDaLoja::CaixaVendeDeNovo()
{
    outra.ExecuteDirect(SqlVendaBalcao(2203, dia.codmat, 1, 11, u"129.90"_s) +
                        SqlDav(u"00000129"_s, u"   209"_s, u"539.60"_s, u"11"_s, u"987654321"_s) +
                        SqlItemDav(u"00000129"_s, 1, dia.codmat, 1, 12, '1', 2, u"139.90"_s, u"61.00"_s, 'A') +
                        SqlItemDav(u"00000129"_s, 2, dia.codmat, 1, 13, '1', 1, u"129.90"_s, u"61.00"_s, 'A') +
                        SqlItemDav(u"00000129"_s, 3, dia.codmat, 3, 13, '2', 1, u"129.90"_s, u"61.00"_s, 'P') +
                        SqlDav(u"00000130"_s, u"   210"_s, u"129.90"_s, u"19"_s, u"32323232"_s) +
                        SqlItemDav(u"00000130"_s, 1, dia.codmat, 3, 13, '1', 1, u"129.90"_s, u"61.00"_s, 'A'));
    dia.dav2 = u"00000129"_s;
    const QString azulG = dia.novaReferencia;
    const QStringList vendidos{u"JOG900-AZ-M|0|3|0"_s, u"JOG900-PT-G|0|6|1"_s, u"JOG900-PT-G|1|2|0"_s,
                               u"JOG900-PT-M|0|10|2"_s, u"JOG900-PT-P|0|2|0"_s, azulG + u"|0|4|2"_s};
    EXPECT_EQ(Saldos(), vendidos);
    outra.ExecuteDirect(u"UPDATE tt_ior SET qtdite = 2, vlrpgt = 259.80 WHERE codfil = '001' AND tipped = 'O'"
                        " AND numped = '00000130' AND numite = 1;"
                        "UPDATE tt_orc SET vlrtot = 259.80 WHERE codfil = '001' AND tipped = 'O' AND numped = '00000130'"_s);
    QStringList alterados = vendidos;
    alterados.replaceInStrings(azulG + u"|0|4|2"_s, azulG + u"|0|4|3"_s);
    EXPECT_EQ(Saldos(), alterados);
    outra.ExecuteDirect(u"UPDATE tt_orc SET flgest = 'C' WHERE codfil = '001' AND tipped = 'O' AND numped = '00000130'"_s);
    alterados.replaceInStrings(azulG + u"|0|4|3"_s, azulG + u"|0|4|1"_s);
    EXPECT_EQ(Saldos(), alterados);
}

// The picker picks DAV 129: one black M is not on the shelf; she scans the other black M and the
// black G by the box label moved to it yesterday, which names the black G. The quantities do not
// agree; she closes it anyway, and the supervisor authorises the difference at the picking
// station. Another station reads the black M split: the one picked closed, the one missing left
// to pick, the black G closed.
void DiaDaLoja::SeparadorSeparaComFalta()
{
    TfrmSeparacaoMer *separacao = AbreSeparacao(dia.dav2);
    ASSERT_NE(separacao, nullptr);
    auto *entrada = Em<MaskEdit>(separacao, "edEntrada");
    const auto mensagem = [separacao] { return separacao->findChild<QLabel *>(u"lbDESMAT"_s)->text(); };
    const QString separador = CodigoDe(u"SEPARADOR"_s);
    const QString expedidor = CodigoDe(u"EXPEDIDOR"_s);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav2)),
              (QStringList{u"1:A:::"_s + separador, u"2:A:::"_s + separador, u"3:P:1::"_s + expedidor}));
    Le(entrada, kItens[0].barras);
    Le(entrada, kItens[2].barras);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav2)),
              (QStringList{u"1:A:1::"_s + separador, u"2:A:1::"_s + separador, u"3:P:1::"_s + expedidor}))
        << mensagem().toStdString();
    SalvaTela(separacao, u"dia2_separacao"_s);
    bool autorizado = false;
    aoAbrirDialogo = [&](QDialog &d) {
        ASSERT_EQ(d.objectName(), u"frmAutoriza"_s);
        for (const auto &[campo, texto] : {std::pair{"edNome", road::kSupervisor.apelido}, std::pair{"edSenha", road::kSupervisor.senha}})
            teclado::ApagaEDigita(Em<QLineEdit>(&d, campo), texto, Qt::Key_Tab);
        QTest::keyClick(d.findChild<QLineEdit *>(u"edSenha"_s), Qt::Key_Return);
        autorizado = true;
    };
    respostas.Queue(mb::IDYES);
    Le(entrada, u"C"_s);
    aoAbrirDialogo = nullptr;
    EXPECT_TRUE(autorizado);
    EXPECT_FALSE(separacao->TemDocumento()) << mensagem().toStdString();
    EXPECT_EQ(Avisos(), QStringList{u"As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?"_s});
    EXPECT_EQ(Linhas(u"SELECT numite || ':' || to_char(qtdite, 'FM990.##') || ':' || flgest FROM tt_ior"
                     " WHERE codfil = '001' AND tipped = 'O' AND numped = '%1' ORDER BY numite"_s.arg(dia.dav2)),
              (QStringList{u"1:1:R"_s, u"2:1:R"_s, u"3:1:R"_s, u"4:1:A"_s}));
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav2)),
              (QStringList{u"1:E:1::"_s + separador, u"2:E:1::"_s + separador, u"3:E:1::"_s + expedidor,
                           u"4:A:::"_s + separador}));
    Fecha(u"frmSeparacaoMer"_s);
}

// The packer packs what was picked of DAV 129 in one box: the black M, the black G, the blue G,
// by their references. Another station reads the new volume on the three delivery items; the
// black M left to pick had nothing to pack, and its delivery item goes (the picking makes it
// again when it opens the DAV), its DAV item still waiting.
void DiaDaLoja::EmbaladorEmbalaOQueFoiSeparado()
{
    const QString volume =
        EmbalaODav(dia.dav2, {u"JOG900-PT-M"_s, u"JOG900-PT-G"_s, dia.novaReferencia}, u"dia2_montagem"_s);
    const QString embalador = CodigoDe(u"EMBALADOR"_s);
    EXPECT_EQ(Linhas(kSqlEntregas.arg(dia.dav2)),
              (QStringList{u"1:E:1:"_s + volume + u':' + embalador, u"2:E:1:"_s + volume + u':' + embalador,
                           u"3:E:1:"_s + volume + u':' + embalador}));
    EXPECT_EQ(Valor(u"SELECT flgest FROM tt_ior WHERE codfil = '001' AND tipped = 'O' AND numped = '%1' AND numite = 4"_s
                        .arg(dia.dav2))
                  .toString(),
              u"A"_s);
}

} // namespace diadaloja

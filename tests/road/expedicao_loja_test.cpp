// The store's shipping on the demo's delivery day, one story through the real screens: DAV
// 001-O/123 picked at "Separação" (one T-shirt short at first: its item split, then picked)
// and checked at "Conferência de Mercadorias", packed at
// "Montagem de Volumes" in two volumes with their box labels, invoiced into note 2003 (by the
// other program that invoices: a step of the fixture), put with note 2001 on a new manifest at
// "Romaneio de Cargas", delivered (the fixture again), its load's closing printed at "Impressão
// de Conteúdo de Cargas", and found at "Movimentação de DAV" with its note opened. After each
// step another station reads what the tables hold.
#include "dia_de_entrega.h"

#include "documents/ljdconnot.h"
#include "documents/ljdhiorc.h"
#include "documents/ljfconnot.h"
#include "documents/ljfhiorc.h"
#include "logistics/ljdimpcar.h"
#include "logistics/ljfimpcar.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdgrpnf.h"
#include "shipping/ljdroman.h"
#include "shipping/ljfgrpnf.h"
#include "shipping/ljfroman.h"
#include "shipping/ljfsepme.h"
#include "shipping/ljfvolum.h"
#include "support/screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kDav = u"00000123"_s;

// The DAV's delivery items as "item:flgest:contem:conferido:volume" (empty values empty), by
// item and volume.
const QString kSqlEntregas =
    u"SELECT numite || ':' || flgest || ':' || COALESCE(to_char(contem, 'FM9990.####'), '') || ':'"
    " || COALESCE(to_char(conferido, 'FM9990.####'), '') || ':' || COALESCE(trim(seqvol), '')"
    " FROM tt_ivo WHERE filped = '001' AND tipped = 'O' AND numped = '00000123' ORDER BY numite, seqvol"_s;

// The T-shirts of DAV 123, whichever items they are split into: quantity, cost and payment.
const QString kSqlValoresCamisetas =
    u"SELECT sum(qtdite) || '|' || sum(vlrcus) || '|' || sum(vlrpgt) FROM tt_ior WHERE codfil = '001' AND tipped = 'O'"
    " AND numped = '00000123' AND codmat = '    1'"_s;

// The other program invoices DAV 123 into note 2003 (series 1, ECF 001): the note and its items,
// the DAV's items linked to them and the DAV invoiced.
const QString kSqlFaturaDav = road::SqlFaturaDav(u"00000123"_s, 2003, u"   201"_s, u"  2"_s, u"284.70"_s);

} // namespace

class ExpedicaoDaLoja : public road::DiaDeEntrega {
protected:
    // ---- picking and checking

    TfrmSeparacaoMer *separacao = nullptr;
    MaskEdit *EntradaSeparacao() const { return separacao->findChild<MaskEdit *>(u"edEntrada"_s); }
    QString MensagemSeparacao() const { return separacao->findChild<QLabel *>(u"lbDESMAT"_s)->text(); }
    void LeSeparacao(const QString &texto) { Le(EntradaSeparacao(), texto); }
    // At the picking scanner: F8, the DAV's key, "U" and the person's code, F11 and the password.
    void AbreDavNoLeitor(const road::Pessoa &pessoa)
    {
        QTest::keyClick(EntradaSeparacao(), Qt::Key_F8);
        LeSeparacao(u"001O"_s + kDav);
        LeSeparacao(u"U"_s + pessoa.codigo);
        QTest::keyClick(EntradaSeparacao(), Qt::Key_F11);
        LeSeparacao(pessoa.senha);
    }

    void SeparadorSeparaODav()
    {
        // the export file the order program left for the DAV
        const QString exportado = pedidos.filePath(u"001/00000123.txt"_s);
        {
            QFile f(exportado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("001O00000123\r\n");
        }
        Entra(road::kSeparador);
        // the picker may not pack
        EXPECT_FALSE(ItemMenu(u"ProdutosMontagemdeVolumes"_s)->isEnabled());
        separacao = AbrePeloMenu<TfrmSeparacaoMer>(u"ProdutosSeparacao"_s, u"frmSeparacaoMer"_s);
        ASSERT_NE(separacao, nullptr);
        EXPECT_EQ(separacao->windowTitle(), kTituloSeparacao);
        AbreDavNoLeitor(road::kSeparador);
        ASSERT_TRUE(separacao->TemDocumento()) << MensagemSeparacao().toStdString();
        EXPECT_EQ(separacao->LinhasAtuais()->RecordCount(), 2);   // the goods; the hem is a service
        // the T-shirts' item as sold: quantity, cost and payment
        const QString vendido = Valor(kSqlValoresCamisetas).toString();
        ASSERT_EQ(vendido, u"2.0000|99.80|99.80"_s);

        // each count is stored as it is read: the other station sees it before the close
        LeSeparacao(u"1X"_s + Barras(u"CAM100-PT-M"_s));
        EXPECT_EQ(Linhas(kSqlEntregas).value(0), u"1:A:1::"_s);
        LeSeparacao(Barras(u"CAL200-AZ-G"_s));
        EXPECT_EQ(Linhas(kSqlEntregas).value(1), u"2:A:1::"_s);
        EXPECT_EQ(separacao->PendenciaAtual(), 0);
        SalvaTela(separacao, u"road_separacao"_s);

        // one T-shirt is short on the shelf: closed in part (not closed with the difference), its
        // item split in two whose quantities, costs and payments add up to what was sold, the
        // one not picked open to pick
        respostas.Queue(mb::IDNO);
        LeSeparacao(u"C"_s);
        EXPECT_EQ(respostas.Texts(),
                  QStringList{u"As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?"_s});
        respostas.Clear();
        ASSERT_TRUE(separacao->TemDocumento());
        EXPECT_EQ(MensagemSeparacao(), u"As quantidades não conferem"_s);
        EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:P:1::"_s, u"2:P:1::"_s, u"3:A:::"_s, u"4:A:::"_s}));
        EXPECT_EQ(Linhas(u"SELECT numite || ':' || qtdite::float8 || ':' || COALESCE(iteori::text, '') FROM tt_ior"
                         " WHERE codfil = '001' AND tipped = 'O' AND numped = '00000123' ORDER BY numite"_s),
                  (QStringList{u"1:1:"_s, u"2:1:"_s, u"3:1:"_s, u"4:1:1"_s}));
        EXPECT_EQ(Valor(kSqlValoresCamisetas).toString(), vendido);
        EXPECT_EQ(separacao->LinhasAtuais()->RecordCount(), 3);

        // the other T-shirt found: closed complete, every item picked, the service's too, and
        // the export file gone
        LeSeparacao(Barras(u"CAM100-PT-M"_s));
        EXPECT_EQ(Linhas(kSqlEntregas).value(3), u"4:A:1::"_s);
        LeSeparacao(u"C"_s);
        EXPECT_FALSE(separacao->TemDocumento()) << MensagemSeparacao().toStdString();
        EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:1::"_s, u"2:E:1::"_s, u"3:E:::"_s, u"4:E:1::"_s}));
        EXPECT_EQ(Valor(u"SELECT string_agg(DISTINCT codusu, ',') FROM tt_ivo WHERE numped = '00000123'"_s).toString(),
                  u"     8"_s);
        EXPECT_FALSE(QFile::exists(exportado));
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        Fecha(u"frmSeparacaoMer"_s);
    }

    void ConferenteConfereODav()
    {
        Entra(road::kConferente);
        separacao = AbrePeloMenu<TfrmSeparacaoMer>(u"ConfernciadeMercadorias1"_s, u"frmSeparacaoMer"_s);
        ASSERT_NE(separacao, nullptr);
        EXPECT_EQ(separacao->windowTitle(), kTituloConferencia);
        AbreDavNoLeitor(road::kConferente);
        ASSERT_TRUE(separacao->TemDocumento()) << MensagemSeparacao().toStdString();
        LeSeparacao(u"1X"_s + Barras(u"CAM100-PT-M"_s));
        EXPECT_EQ(Linhas(kSqlEntregas).value(0), u"1:E:1:1:"_s);
        LeSeparacao(u"1X"_s + Barras(u"CAM100-PT-M"_s));
        LeSeparacao(Barras(u"CAL200-AZ-G"_s));
        QTest::keyClick(EntradaSeparacao(), Qt::Key_F5);
        EXPECT_EQ(MensagemSeparacao(), u"Conferência realizada com sucesso!"_s);
        LeSeparacao(u"C"_s);
        EXPECT_FALSE(separacao->TemDocumento());
        // checking writes its counts only
        EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:1:1:"_s, u"2:E:1:1:"_s, u"3:E:::"_s, u"4:E:1:1:"_s}));
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        Fecha(u"frmSeparacaoMer"_s);
    }

    // ---- packing

    void EmbaladorMontaDoisVolumes()
    {
        Entra(road::kEmbalador);
        auto *volume = AbrePeloMenu<TfrmVolume>(u"ProdutosMontagemdeVolumes"_s, u"frmVolume"_s);
        ASSERT_NE(volume, nullptr);
        auto *entrada = volume->findChild<MaskEdit *>(u"ed_EntradaDado"_s);
        ASSERT_NE(entrada, nullptr);
        const int ultimo = Valor(u"SELECT ultcod FROM tt_cod WHERE filcod = '001' AND codtab = 'VOL'"_s).toInt();
        Le(entrada, u"P001O"_s + kDav);
        ASSERT_TRUE(volume->DocumentoAberto()) << volume->findChild<QLabel *>(u"lb_DESMAT"_s)->text().toStdString();
        // the T-shirts in the first volume, "G" starts the second, the jeans in it (this scanner
        // reads the products' references)
        for (const QString &e : {u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"G"_s, u"CAL200-AZ-G"_s})
            Le(entrada, e);
        // nothing is written before the supervisor confirms
        EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:1:1:"_s, u"2:E:1:1:"_s, u"3:E:::"_s, u"4:E:1:1:"_s}));
        SalvaTela(volume, u"road_montagem"_s);
        // the supervisor's code and password, "Q": confirmed with the box labels
        for (const QString &e : QStringList{u"U"_s + road::kSupervisor.codigo, u"S"_s + road::kSupervisor.senha, u"Q"_s})
            Le(entrada, e);
        EXPECT_FALSE(volume->DocumentoAberto()) << volume->findChild<QLabel *>(u"lb_DESMAT"_s)->text().toStdString();

        const QString v1 = QString::number(ultimo + 1), v2 = QString::number(ultimo + 2);
        EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:1:1:"_s + v1, u"2:E:1:1:"_s + v2, u"4:E:1:1:"_s + v1}));
        // the packing recorded on the delivery items who confirmed it: the supervisor
        EXPECT_EQ(Linhas(u"SELECT DISTINCT filusu || ':' || trim(codusu) FROM tt_ivo WHERE filped = '001'"
                         " AND tipped = 'O' AND numped = '00000123'"_s),
                  QStringList{u"001:"_s + Valor(u"SELECT trim(codusu) FROM tt_usu WHERE apeusu = 'SUPERVISOR'"_s).toString()});
        EXPECT_EQ(Linhas(u"SELECT trim(sequen) || ':' || filusu || trim(codusu) FROM tt_vol WHERE filvol = '001'"
                         " AND sequen IN (lpad('%1', 10), lpad('%2', 10)) ORDER BY sequen"_s.arg(v1, v2)),
                  (QStringList{v1 + u":00111"_s, v2 + u":00111"_s}));
        // two labels, numbered of two, each with the DAV's Code 128
        int paginas = 0;
        const QString etiquetas = UltimaImpressao(u"road_etiquetas_caixas"_s, &paginas);
        EXPECT_TRUE(etiquetas.contains(u"1/2"_s) && etiquetas.contains(u"2/2"_s)) << etiquetas.toStdString();
        EXPECT_TRUE(etiquetas.contains(u"JOSÉ DA SILVA"_s) || etiquetas.contains(u"JOSE DA SILVA"_s))
            << etiquetas.toStdString();
        if (ultimoPdf && ultimoPdf->Valid()) {
            const std::vector<DecodedBarcode> barras = ultimoPdf->Barcodes(0);
            ASSERT_FALSE(barras.empty());
            for (const DecodedBarcode &b : barras) {
                EXPECT_EQ(b.type, u"CODE-128"_s);
                EXPECT_EQ(b.text, u"P001 O/00000123"_s);
            }
        }
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        Fecha(u"frmVolume"_s);
    }

    // ---- invoicing (the other program)

    void OutroProgramaFaturaODav()
    {
        suite->Exec(kSqlFaturaDav);
        EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ior WHERE numped = '00000123' AND seqive = '      2003'"_s).toInt(), 4);
    }

    // ---- the manifest

    TfrmRomaneio *romaneio = nullptr;
    template <typename T = QWidget>
    T *R(const char *nome) const
    {
        T *w = romaneio->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void DigitaRomaneio(const char *caixa, const QString &texto)
    {
        auto *e = R<QLineEdit>(caixa);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        Q_EMIT e->editingFinished();
    }
    // Types into a cell of the current line of the lines grid: its editor, the text, Enter.
    void DigitaCelula(const QString &campo, const QString &texto)
    {
        auto *g = R<DBGrid>("gdItens");
        Query &itens = *dmRomaneio->qrItem;
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        if (auto *combo = g->findChild<QComboBox *>()) {
            combo->setCurrentIndex(combo->findData(texto));
            QTest::keyClick(combo, Qt::Key_Return);
        } else {
            auto *e = g->findChild<QLineEdit *>();
            ASSERT_NE(e, nullptr) << campo.toStdString();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, texto);
            QTest::keyClick(e, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString manifesto;   // the new manifest's number
    void ExpedidorFazORomaneio()
    {
        Entra(road::kExpedidor);
        romaneio = AbrePeloMenu<TfrmRomaneio>(u"ProdutosCarga"_s, u"frmRomaneio"_s);
        ASSERT_NE(romaneio, nullptr);
        R<QPushButton>("BtnNovo")->click();
        ASSERT_TRUE(romaneio->Editando());
        // the driver Carlos and the carrier Transportes Rápido by their codes, the carrier's
        // vehicle, the freight
        R<DBComboBox>("DBFILMOT")->SetValue(u"001"_s);
        DigitaRomaneio("DBCODMOT", u"205"_s);
        R<DBComboBox>("DBFILTRA")->SetValue(u"001"_s);
        DigitaRomaneio("DBCODTRA", u"204"_s);
        DigitaRomaneio("DBVeiculo", u"RPD4521"_s);
        DigitaRomaneio("DBVLRFRE", u"45,00"_s);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        // note 2003 typed into the first line, note 2001 through the NF group
        DigitaCelula(u"FILVEN"_s, u"001"_s);
        DigitaCelula(u"CODSER"_s, u"1"_s);
        DigitaCelula(u"NUMECF"_s, u"001"_s);
        DigitaCelula(u"NUMNOT"_s, u"2003"_s);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        aoAbrirDialogo = [](QDialog &d) { road::EscolheNotaDoDia(d, u"  2001"_s); };
        R<QPushButton>("BtnGrupo")->click();
        aoAbrirDialogo = nullptr;
        SalvaTela(romaneio, u"road_romaneio"_s);

        // "O&K" › "Salva e Imprime" › "Padrão"
        TRBPopupMenu *menu = romaneio->MenuGravacao();
        Q_EMIT menu->aboutToShow();
        ASSERT_NO_FATAL_FAILURE(road::AcionaItemDoMenu(menu, u"MenuItemPadrao"_s));
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_FALSE(romaneio->Editando());

        manifesto = Valor(u"SELECT max(sequen) FROM tt_rom WHERE codfil = '001' AND placas = 'RPD4521'"
                          " AND codusu = '    12' AND vlrfre = 45"_s)
                        .toString();
        ASSERT_FALSE(manifesto.isEmpty());
        EXPECT_EQ(Valor(u"SELECT flgest || '|' || filmot || trim(codmot) || tipmot || '|' || filtra || trim(codtra)"
                        " || tiptra || '|' || placas FROM tt_rom WHERE codfil = '001' AND sequen = '%1'"_s.arg(manifesto))
                      .toString(),
                  u"A|001205O|001204T|RPD4521"_s);
        EXPECT_EQ(Linhas(u"SELECT trim(seqven) || ':' || flgest FROM tt_iro WHERE codfil = '001' AND sequen = '%1'"
                         " ORDER BY seqven"_s.arg(manifesto)),
                  (QStringList{u"2001:N"_s, u"2003:N"_s}));
        const QString folha = UltimaImpressao(u"road_romaneio"_s);
        for (const QString &t : {u"Nº DO ROMANEIO:"_s, manifesto.trimmed(), u"CARLOS"_s, u"2003"_s, u"2001"_s})
            EXPECT_TRUE(folha.contains(t)) << t.toStdString() << "\n" << folha.toStdString();
        Fecha(u"frmRomaneio"_s);
    }

    // ---- delivery (the fixture), the load's closing

    void EntregaConcluida()
    {
        suite->Exec(u"UPDATE tt_iro SET entreg = 'E' WHERE codfil = '001' AND sequen = '%1' AND flgest = 'N';"
                    "UPDATE tt_rom SET flgest = 'E' WHERE codfil = '001' AND sequen = '%1'"_s.arg(manifesto));
    }

    void ExpedidorImprimeOFechamentoDaCarga()
    {
        Entra(road::kExpedidor);
        auto *impcar = AbrePeloMenu<TfrmIMPCAR>(u"ContedodeCarga1"_s, u"frmIMPCAR"_s);
        ASSERT_NE(impcar, nullptr);
        auto *tipo = impcar->findChild<QComboBox *>(u"cb_tiprel"_s);
        tipo->setCurrentIndex(tipo->findData(u"F"_s));
        impcar->findChild<QCheckBox *>(u"ck_Placa"_s)->click();
        auto *placa = impcar->findChild<QLineEdit *>(u"ed_Placa"_s);
        placa->setFocus();
        QTest::keyClicks(placa, u"RPD4521"_s);
        Q_EMIT placa->editingFinished();
        QTest::keyClick(impcar->findChild<QWidget *>(u"pc_Filtros"_s), Qt::Key_F4);
        ASSERT_FALSE(impcar->ModoPesquisa()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(impcar->Dados().qr_carga->RecordCount(), 1);
        impcar->findChild<QToolButton *>(u"bt_MarcaTodos"_s)->click();
        QTest::keyClick(impcar->findChild<QWidget *>(u"pc_Filtros"_s), Qt::Key_F8);
        // the items of note 2003 that came from the DAV's delivery items, weight and value of
        // the goods delivered (not the service); note 2001 was picked on its own items, which
        // no note item comes from, so the closing does not list it
        const QString texto = UltimaImpressao(u"road_fechamento_carga"_s);
        for (const QString &t : {u"Placa: RPD4521"_s, u"CARLOS MOTORISTA"_s, u"NF 1/001-2003"_s,
                                 u"CAMISETA BÁSICA"_s, u"CALÇA JEANS"_s, u"1,05"_s, u"259,70"_s})
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        EXPECT_FALSE(texto.contains(u"NF 1/001-2001"_s));
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        Fecha(u"frmIMPCAR"_s);
    }

    // ---- the DAV's history

    void GerenteConsultaAMovimentacaoDoDav()
    {
        Entra(road::kGerente);
        auto *historico = AbrePeloMenu<TfrmHistoricoOrcamento>(u"MovimentacaoDAV"_s, u"frmHistoricoOrcamento"_s);
        ASSERT_NE(historico, nullptr);
        auto *marca = historico->findChild<QCheckBox *>(u"ckOrcamento"_s);
        if (!marca->isChecked())
            marca->click();
        DefineValorComboDominio(historico->findChild<QComboBox *>(u"cbFILORC"_s), u"001"_s);
        auto *numero = historico->findChild<QLineEdit *>(u"cbNUMPED"_s);
        numero->setFocus();
        QTest::keyClicks(numero, u"123"_s);
        Q_EMIT numero->editingFinished();
        QTest::keyClick(historico->findChild<QWidget *>(u"pnFiltros"_s), Qt::Key_F4);
        ASSERT_TRUE(historico->ResultadoExibido()) << respostas.Texts().join(u'|').toStdString();
        TdmHistoricoOrcamento &dm = historico->Dados();
        const auto coluna = [](Query *q, const QString &campo) {
            QStringList s;
            if (!q->Active())
                return s;
            Field &f = q->FieldByName(campo);
            for (int linha = 0; linha < q->RecordCount(); ++linha)
                s << f.DisplayText(q->ValueAt(linha, f.Index())).trimmed();
            return s;
        };
        EXPECT_EQ(coluna(dm.qrOrcamento, u"NUMPED"_s), QStringList{kDav});
        EXPECT_EQ(coluna(dm.qrItensOrcamento, u"NUMNOT"_s), (QStringList{u"2003"_s, u"2003"_s, u"2003"_s, u"2003"_s}));
        EXPECT_EQ(coluna(dm.qrNotas, u"NUMNOT"_s), QStringList{u"2003"_s});
        EXPECT_EQ(coluna(dm.qrRomaneios, u"SEQUEN"_s), QStringList{manifesto.trimmed()});
        EXPECT_EQ(coluna(dm.qrRomaneios, u"FLGEST"_s), QStringList{u"Entregue"_s});
        historico->findChild<QTabWidget *>(u"pgDetalhes"_s)->setCurrentWidget(historico->findChild<QWidget *>(u"tsSeparacoes"_s));
        EXPECT_EQ(coluna(dm.qr_Ivo, u"FLGEST"_s).size(), 3);
        SalvaTela(historico, u"road_movimentacao_dav"_s);

        // "Consulta nota": the sale document of note 2003 in its maintenance
        historico->findChild<QPushButton *>(u"btConsultaNota"_s)->click();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        ASSERT_NE(FrmConNot, nullptr);
        Query *venda = FrmConNot->Dados().Venda;
        ASSERT_TRUE(venda->Active() && !venda->IsEmpty());
        EXPECT_EQ(venda->FieldByName(u"SEQUEN"_s).AsString(), u"      2003"_s);
        EXPECT_EQ(venda->FieldByName(u"NUMNOT"_s).AsString(), u"  2003"_s);
    }
};

TEST_F(ExpedicaoDaLoja, TheDavGoesFromPickingToTheClosedLoadAndIsFoundInItsHistory)
{
    SeparadorSeparaODav();
    ASSERT_FALSE(HasFatalFailure());
    ConferenteConfereODav();
    ASSERT_FALSE(HasFatalFailure());
    EmbaladorMontaDoisVolumes();
    ASSERT_FALSE(HasFatalFailure());
    OutroProgramaFaturaODav();
    ExpedidorFazORomaneio();
    ASSERT_FALSE(HasFatalFailure());
    EntregaConcluida();
    ExpedidorImprimeOFechamentoDaCarga();
    ASSERT_FALSE(HasFatalFailure());
    GerenteConsultaAMovimentacaoDoDav();
}

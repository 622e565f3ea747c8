// What "Movimentação de DAV" leads to: the linked note opened in the sale-document maintenance
// (permission 38, a DAV without notes), the DAV printed for the items ticked through the report
// viewer and read back from its PDF (nothing ticked, a layout of the menu, "Padrão", a failing
// print), and the window opened by name with a DAV handed over.
#include "historico_tela.h"

#include "documents/documents_forms.h"
#include "documents/ljdconnot.h"
#include "documents/ljrhiorc.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "shell/ljfabricaformularios.h"
#include "shell/rbpopmen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <memory>

class AcoesHistoricoTest : public TelaHistoricoTest {
protected:
    // The window with the DAVs of client 950 found, the cursor on the one given.
    void Pesquisa(const QString &dav = u"O/950"_s)
    {
        Abre();
        Cliente(u"950"_s);
        Tecla(Qt::Key_F4);
        ASSERT_TRUE(tela->ResultadoExibido()) << respostas.Texts().join(u" | "_s).toStdString();
        VaiPara(dav);
        respostas.Clear();
        dialogos.clear();
    }
    // The items' ticks as the user sets them: none, then the ones given by item number.
    void MarcaItens(const QList<int> &itens)
    {
        W<QToolButton>("bt_DesmarcarTodos")->click();
        auto *grade = W<DBGrid>("gridItensOrcamento");
        Query *q = tela->Dados().qrItensOrcamento;
        grade->setFocus();
        for (int linha = 0; linha < q->RecordCount(); ++linha) {
            if (!itens.contains(q->ValueAt(linha, q->FieldByName(u"NUMITE"_s).Index()).toInt()))
                continue;
            grade->setCurrentIndex(grade->model()->index(linha, grade->ColumnIndex(u"REPLICAR"_s)));
            QTest::keyClick(grade, Qt::Key_Space);
        }
        EXPECT_EQ(tela->Dados().ItensMarcados(), itens);
    }
    QString Imprime(const QString &nome) { return ImprimePdf(nome, [&] { W<QToolButton>("btImprimir")->click(); }); }
};

TEST_F(AcoesHistoricoTest, TheLinkedNoteOpensInTheMaintenanceWhenAllowedAndPresent)
{
    RegisterDocumentsForms();
    menu->show();
    // without permission 38
    Permite({});
    Pesquisa();
    W<QPushButton>("btConsultaNota")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem permissão 038 - Consultar vendas"_s});
    EXPECT_EQ(respostas.Shown()[0].caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONINFORMATION | mb::OK);
    EXPECT_EQ(FrmConNot, nullptr);

    // a DAV without notes
    Permite({38});
    respostas.Clear();
    VaiPara(u"O/951"_s);
    W<QPushButton>("btConsultaNota")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"DAV sem nota vinculada."_s});
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONINFORMATION | mb::OK);
    EXPECT_EQ(FrmConNot, nullptr);

    // the remittance of DAV 950 in the maintenance, an MDI child of the main window
    respostas.Clear();
    VaiPara(u"O/950"_s);
    ASSERT_TRUE(tela->Dados().qrNotas->Locate(u"NUMNOT"_s, u"  9502"_s));
    W<QPushButton>("btConsultaNota")->click();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_NE(FrmConNot, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(FrmConNot->parentWidget()), nullptr);
    EXPECT_TRUE(FrmConNot->isVisible());
    Query *venda = FrmConNot->Dados().Venda;
    ASSERT_TRUE(venda->Active() && !venda->IsEmpty());
    EXPECT_EQ(venda->FieldByName(u"SEQUEN"_s).AsString(), u"      9502"_s);

    // the screen showing already takes the next note: the invoice
    TFrmConNot *aberta = FrmConNot;
    ASSERT_TRUE(tela->Dados().qrNotas->Locate(u"NUMNOT"_s, u"  9501"_s));
    W<QPushButton>("btConsultaNota")->click();
    EXPECT_EQ(FrmConNot, aberta);
    EXPECT_EQ(menu->AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_EQ(FrmConNot->Dados().Venda->FieldByName(u"SEQUEN"_s).AsString(), u"      9501"_s);
}

TEST_F(AcoesHistoricoTest, PrintingHoldsOnlyTheTickedItems)
{
    Pesquisa();
    // nothing ticked: the message, no report form, no viewer
    MarcaItens({});
    W<QToolButton>("btImprimir")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"É necessário selecionar ao menos um item para impressão."_s});
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONWARNING | mb::OK);
    EXPECT_EQ(relatorios, 0);
    EXPECT_FALSE(tela->Dados().qrPedido->Active());

    // items 1 and 3 of DAV 950: the viewer on the window's data module, the user's permission
    // to edit the layout, the DAV's key in the PDF's name
    respostas.Clear();
    MarcaItens({1, 3});
    aoVisualizar = [&](TFRMRELATORIOS &v) {
        EXPECT_EQ(v.Relatorio()->name, u"rpGraficoDAV"_s);
        EXPECT_NE(v.DesignerRelatorio(), nullptr);
        EXPECT_TRUE(v.SpdBtnEditar()->isEnabled());
    };
    const QString texto = Imprime(u"historico_dav_itens"_s).simplified();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    for (const QString &esperado : {u"Nº do Documento: 0000000950"_s, u"CAM100-PT-M"_s, u"BON300"_s, u"HELENA"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n---\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"CAL200-AZ-M"_s)) << texto.toStdString();
    // the viewer freed the report form; the ticks are as they were
    EXPECT_EQ(tela->Dados().ItensMarcados(), (QList<int>{1, 3}));
}

TEST_F(AcoesHistoricoTest, ALayoutOfTheMenuPrintsWithItAndPadraoWithTheBuiltInOne)
{
    // a layout of the MOVDAV folder with its own footer
    {
        TfrmImpMovDav form;
        QString modelo = report::TemplateText(*form.rpGraficoDAV);
        ASSERT_TRUE(modelo.contains(u"É vedada a autenticação deste documento"_s));
        modelo.replace(u"É vedada a autenticação deste documento"_s, u"Via do histórico de movimentação"_s);
        QDir().mkpath(rb + u"/MOVDAV"_s);
        QFile arquivo(rb + u"/MOVDAV/HISTORICO.RTM"_s);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(modelo.toUtf8());
    }
    Pesquisa();
    TRBPopupMenu *layouts = tela->RBPopupMenuImp();
    EXPECT_EQ(W<QToolButton>("btImprimir")->menu(), layouts);
    EXPECT_EQ(layouts->RBIniVar(), u"MOVDAV"_s);
    EXPECT_EQ(layouts->RBList, QStringList{u"Grafico=MOVDAV"_s});
    Q_EMIT layouts->aboutToShow();
    TRBMenuItem *arquivo = nullptr;
    QAction *padrao = nullptr;
    QStringList itens;
    for (QAction *a : layouts->actions()) {
        if (a->isSeparator())
            continue;
        itens << a->text();
        if (auto *item = qobject_cast<TRBMenuItem *>(a))
            arquivo = item;
        else
            padrao = a;
    }
    EXPECT_EQ(itens, (QStringList{u"Padrão"_s, u"HISTORICO"_s}));
    ASSERT_TRUE(arquivo && padrao);
    EXPECT_EQ(padrao->objectName(), u"Padro1"_s);

    QString texto = ImprimePdf(u"historico_dav_layout"_s, [&] { arquivo->trigger(); });
    EXPECT_TRUE(texto.contains(u"Via do histórico de movimentação"_s)) << texto.toStdString();
    texto = ImprimePdf(u"historico_dav_padrao"_s, [&] { padrao->trigger(); });
    EXPECT_TRUE(texto.contains(u"É vedada a autenticação deste documento"_s)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"Via do histórico de movimentação"_s));
}

TEST_F(AcoesHistoricoTest, WithoutPermission418TheLayoutCannotBeEditedAndAFailingPrintIsShown)
{
    Permite({38});
    Pesquisa();
    aoVisualizar = [&](TFRMRELATORIOS &v) {
        // Editar answers with the permission the user lacks
        respostas.Clear();
        v.Editar();
        EXPECT_TRUE(respostas.Texts().join(u" "_s).contains(u"418 - Acessar a edição de Report de DAV"_s))
            << respostas.Texts().join(u" | "_s).toStdString();
    };
    Imprime(u"historico_dav_sem_edicao"_s);
    aoVisualizar = nullptr;

    // the history's item statement fails: the report form goes, the error is shown, no viewer
    respostas.Clear();
    suite->Exec(u"ALTER FUNCTION formatalocalizacao(text, text, text, text) RENAME TO formatalocalizacao_guardada"_s);
    const int antes = relatorios;
    W<QToolButton>("btImprimir")->click();
    suite->Exec(u"ALTER FUNCTION formatalocalizacao_guardada(text, text, text, text) RENAME TO formatalocalizacao"_s);
    EXPECT_EQ(relatorios, antes);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].caption, u"Erro"_s);
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONERROR | mb::OK);
    EXPECT_TRUE(respostas.Shown()[0].text.contains(u"formatalocalizacao"_s, Qt::CaseInsensitive))
        << respostas.Shown()[0].text.toStdString();
    // the window prints again once the database answers
    respostas.Clear();
    const QString texto = Imprime(u"historico_dav_depois_do_erro"_s);
    EXPECT_TRUE(texto.contains(u"CAL200-AZ-M"_s));
}

TEST_F(AcoesHistoricoTest, OpenedByNameWithADavHandedOverItSearchesAtOnce)
{
    RegisterDocumentsForms();
    std::unique_ptr<QWidget> criada(CriaFormulario(u"frmHistoricoOrcamento"_s));
    ASSERT_NE(qobject_cast<TfrmHistoricoOrcamento *>(criada.get()), nullptr);
    criada.reset();

    menu->show();
    DefineReferenciaHistorico(u"001O00000950"_s);
    menu->AbreTela(u"frmHistoricoOrcamento"_s);
    DefineReferenciaHistorico(QString());
    tela = qobject_cast<TfrmHistoricoOrcamento *>(menu->AreaTrabalho()->subWindowList().value(0)->widget());
    ASSERT_FALSE(tela.isNull());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(W<QCheckBox>("ckTitulo")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("ckOrcamento")->isChecked());
    EXPECT_EQ(W<QComboBox>("cbTitulo")->currentData().toString(), u"O"_s);
    EXPECT_EQ(W<QLineEdit>("cbNUMPED")->text(), u"00000950"_s);
    EXPECT_TRUE(tela->ResultadoExibido());
    EXPECT_EQ(Davs(), QStringList{u"O/950"_s});
    EXPECT_EQ(Coluna(tela->Dados().qrItensOrcamento, u"ORDITE"_s).size(), 3);
}

// How the picking screen shows the lines of the loaded document: the count columns of each mode
// (blind picking without the partial-picking right), the number formats and footer sums, the
// product panel, "Somente Em Aberto", the line colours, the legend and the help link; and the
// station's label settings and printer choice.
#include "shipping/ljfsepme.h"
#include "ui_ljfsepme.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/storedpicture.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljfcfgsm.h"
#include "shipping/ljfsepleg.h"

#include <QColor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The position of the count columns in the grids' lists.
constexpr int kPosicaoContagem = 6;

// Builds the column text that IncluiColunaGrid and MostraColuna take, by filling a GridColumn and
// letting it write itself out.
QString TextoColuna(const QString &campo, int largura, const QString &titulo)
{
    return GridColumn{campo, largura, titulo, true, QString()}.ToText();
}

// Each name serves both as the dataset's field and as the key of the grid column, so the list and
// the field's visibility are always addressed with the same constant.
const QString kContem = u"CONTEM"_s;
const QString kEmFalta = u"QTDFAL"_s;
const QString kConferido = u"CONFERIDO"_s;

// True when the grid shows the field's column: in its list, and the field visible.
bool ColunaVista(DBGrid *grade, const QString &campo)
{
    // A negative index means the column is not in the list, and it has to be ruled out before
    // asking whether the column is hidden.
    const int coluna = grade->ColumnIndex(campo);
    return coluna >= 0 && !grade->isColumnHidden(coluna);
}

// The picked value tells the count: it is seen only where the count is.
void ValorSeparadoComContagem(DBGrid *grade)
{
    Query *q = grade->DataSet();
    Field *valor = q ? q->FindField(u"VLRSEP"_s) : nullptr;
    if (!valor)
        return;
    // AplicaContagens stores VLRSEP as VLRITE times the sum of CONTEM and QTDFAL, so with VLRITE
    // 10 a picked value of 30 would tell a blind picker that 3 are accounted for.
    const bool vista = ColunaVista(grade, u"CONTEM"_s);
    // The callers have just refreshed the columns, so a second refresh is made only when the
    // visibility of VLRSEP really changes.
    if (valor->Visible() != vista) {
        valor->SetVisible(vista);
        grade->RefreshColumns();
    }
}

// The counts' fields seen or not, and the picked value with them.
void VisibilidadeCamposContagem(DBGrid *grade, bool visiveis)
{
    Query *q = grade->DataSet();
    for (const QString &campo : {kContem, kEmFalta})
        if (Field *f = q->FindField(campo))
            f->SetVisible(visiveis);
    // The refresh comes first because ValorSeparadoComContagem asks the grid, not the field,
    // whether CONTEM is hidden.
    grade->RefreshColumns();
    ValorSeparadoComContagem(grade);
}

// A location mask the mask edit can take: some position to fill.
bool MascaraValida(const QString &mascara)
{
    // A blank mask is refused, and so is one whose conversion to a Qt input mask comes out empty.
    return !mascara.trimmed().isEmpty() && !MaskEdit::QtInputMask(mascara).isEmpty();
}

}  // namespace

// ---------------------------------------------------------------- columns and formats

void TfrmSeparacaoMer::MostraColuna(const QString &campo, const QString &textoColuna)
{
    DBGrid *grade = GradeAtual();
    IncluiColunaGrid(grade, campo, textoColuna, kPosicaoContagem);
    // Being in the list is not enough: a field left invisible by VisibilidadeContagem would keep
    // its column hidden, so both are set.
    if (Query *q = grade->DataSet(); q && q->FindField(campo))
        q->FieldByName(campo).SetVisible(true);
    grade->RefreshColumns();
    ValorSeparadoComContagem(grade);
}

// Undoes MostraColuna on the current grid, in the list and in the field. ProcessaLeitura calls it
// for CONTEM after a scan in checking mode, and VLRSEP then disappears with it.
void TfrmSeparacaoMer::OcultaColuna(const QString &campo)
{
    DBGrid *grade = GradeAtual();
    RemoveColunaGrid(grade, campo);
    if (Query *q = grade->DataSet(); q && q->FindField(campo))
        q->FieldByName(campo).SetVisible(false);
    grade->RefreshColumns();
    ValorSeparadoComContagem(grade);
}

// Works on the current grid alone, whereas AjustaColunas goes through the grids of all three
// document kinds.
void TfrmSeparacaoMer::MostraColunasContagem()
{
    MostraColuna(kContem, TextoColuna(kContem, 10, u"Contém"_s));
    MostraColuna(kEmFalta, TextoColuna(kEmFalta, 10, u"Em Falta"_s));
}

// Rebuilds the count columns from the mode and the rights. In checking mode with the partial right
// but nothing revealed yet, the condition is (true and false) or false, so CONTEM and QTDFAL leave
// the list and only CONFERIDO stays.
void TfrmSeparacaoMer::AjustaColunas()
{
    // The list decides which count columns exist; the fields' visibility whether they are seen.
    const bool contagens = ((SeparacaoParcial || TemPermissao(176)) && !Conferencia) || ConferenciaRevelada;
    for (DBGrid *grade : {ui->gd_ItemVolumeNota, ui->gd_ItemVolumePed, ui->gd_ItemVolumeRep}) {
        // inserted at the same place in reverse order: "Contém", "Em Falta", "Conferido"
        if (Conferencia)
            IncluiColunaGrid(grade, kConferido, TextoColuna(kConferido, 10, u"Conferido"_s), kPosicaoContagem);
        else
            RemoveColunaGrid(grade, kConferido);
        if (contagens) {
            // Each insertion at position 6 pushes the earlier ones right: starting from a list
            // without them, CONTEM ends at 6, QTDFAL at 7 and CONFERIDO at 8.
            IncluiColunaGrid(grade, kEmFalta, TextoColuna(kEmFalta, 10, u"Em Falta"_s), kPosicaoContagem);
            IncluiColunaGrid(grade, kContem, TextoColuna(kContem, 10, u"Contém"_s), kPosicaoContagem);
        } else {
            RemoveColunaGrid(grade, kContem);
            RemoveColunaGrid(grade, kEmFalta);
        }
        grade->RefreshColumns();
        ValorSeparadoComContagem(grade);
    }
}

// Changes only the fields' visibility, not the lists. A user with permission 176 but without the
// partial right therefore has the columns listed by AjustaColunas and still does not see them
// after this call.
void TfrmSeparacaoMer::VisibilidadeContagem()
{
    for (DBGrid *grade : {ui->gd_ItemVolumeNota, ui->gd_ItemVolumePed, ui->gd_ItemVolumeRep})
        VisibilidadeCamposContagem(grade, SeparacaoParcial);
}

void TfrmSeparacaoMer::FormataCampos()
{
    const bool mascaraValida = MascaraValida(MascaraLocalizacao);
    for (Query *q : {Dados().qr_ItemVolumeNota, Dados().qr_ItemVolumePed, Dados().qr_ItemVolumeRep}) {
        // A closed query is passed over, so this has to run after the document's lines are opened.
        if (!q->Active())
            continue;
        for (const QString &campo : {u"QTDITE"_s, kContem, kEmFalta, u"QTDEST"_s, kConferido})
            FormataCampoNumerico(q->FindField(campo), 12, 4, true, 4);
        for (const QString &campo : {u"VLRSEP"_s, u"VLRTOT"_s})
            FormataCampoNumerico(q->FindField(campo), 12, 2, false, 3);
        q->FieldByName(kConferido).SetDisplayWidth(q->FieldByName(u"QTDITE"_s).DisplayWidth());
        // An unusable mask is replaced by an empty one, which also removes a mask set on the field
        // before.
        q->FieldByName(u"LOCALI"_s).SetEditMask(mascaraValida ? MascaraLocalizacao : QString());
    }
}

// Sums the records by index, so the current line does not move. With the open-lines filter on,
// only the lines it lets through are added, which is why the footer is recalculated when the
// filter changes.
void TfrmSeparacaoMer::AtualizaRodape()
{
    DBGrid *grade = GradeAtual();
    Query *q = grade->DataSet();
    const struct {
        QString campo;
        QString formato;
    } somas[] = {{u"QTDITE"_s, u"#,##0.0000"_s}, {kContem, u"#,##0.0000"_s}, {kEmFalta, u"#,##0.0000"_s},
                 {u"VLRSEP"_s, u"#,##0.00"_s},   {u"VLRTOT"_s, u"#,##0.00"_s}};
    for (const auto &s : somas) {
        // Stays empty when the query is closed or lacks the field, so the footer is blanked
        // instead of keeping the previous document's total.
        QString texto;
        if (q && q->Active()) {
            if (Field *f = q->FindField(s.campo)) {
                double total = 0;
                for (int i = 0; i < q->RecordCount(); ++i) {
                    const QVariant v = q->ValueAt(i, f->Index());
                    // AplicaContagens stores a zero count as null, so nulls are normal here and
                    // add nothing: 2, null and 3 give 5.
                    if (v.isValid() && !v.isNull())
                        total += v.toDouble();
                }
                texto = FormatFloat(s.formato, total);
            }
        }
        grade->SetFooterValue(s.campo, texto);
    }
}

// ---------------------------------------------------------------- product panel

void TfrmSeparacaoMer::LimpaPainelProduto()
{
    // Brings back the normal panel after the redo question, which hides it and borrows the title
    // and the first two labels.
    MostraPainel(true);
    ui->gbProduto->setTitle(u"Produto"_s);
    for (QLabel *l : {ui->lbDESMAT, ui->lbESPMAT, ui->lbITEDIV, ui->lbITESUB, ui->lbLOCALI, ui->lbQTDEST,
                      ui->lbPRODUTOR, ui->lbMARCA, ui->lbCONTEM, ui->lbQTDFAL}) {
        l->clear();
        l->setPalette(QPalette());
    }
    ui->imgProduto->clear();
    // Hidden here and shown again by AtualizaPainelProduto only for a Pedido.
    ui->gbDetalhes->setVisible(false);
}

void TfrmSeparacaoMer::LinhaAlterada()
{
    // A DAV's counts are seen or not as the partial-picking right says, at every line.
    if (documento_ == TipoDocumento::Pedido && !Conferencia)
        VisibilidadeCamposContagem(ui->gd_ItemVolumePed, SeparacaoParcial);
    // Comes after the visibility change because the panel shows the counts only if the grid is
    // showing CONTEM.
    AtualizaPainelProduto();
}

void TfrmSeparacaoMer::AtualizaPainelProduto()
{
    if (Pendencia == 1 && DocumentoCarregado) {
        // the redo question stays until it is answered; its sound was heard once
        MostraPainel(false);
        ui->gbProduto->setTitle(u"Mensagem de Alerta"_s);
        ui->lbDESMAT->setText(perguntaRefazer_);
        ui->lbESPMAT->setText(detalheRefazer_);
        return;
    }
    // Clearing before the check below leaves a blank panel when no line remains, for instance when
    // the filter hides the last one, rather than the previous product.
    LimpaPainelProduto();
    Query *q = LinhasAtuais();
    if (!DocumentoCarregado || !q || !q->Active() || q->IsEmpty())
        return;
    ui->lbDESMAT->setText(q->FieldByName(u"DESMAT"_s).AsString().trimmed());
    ui->lbESPMAT->setText(q->FieldByName(u"ESPMAT"_s).AsString().trimmed());
    ui->lbITEDIV->setText(q->FieldByName(u"ITEDIV"_s).AsString().trimmed());
    ui->lbITESUB->setText(q->FieldByName(u"ITESUB"_s).AsString().trimmed());
    ui->lbLOCALI->setText(q->FieldByName(u"LOCALI"_s).DisplayText().trimmed());
    const Field &estoque = q->FieldByName(u"QTDEST"_s);
    // A null stock is shown as blank, so it is not mistaken for a stock of zero.
    ui->lbQTDEST->setText(estoque.IsNull() ? QString() : FormatFloat(u"#,####0.0000"_s, estoque.Value()));

    const QString imagem = q->FieldByName(u"NOMIMG"_s).AsString().trimmed();
    const QString arquivo = MapStoredPathOrEmpty(imagem);
    const QPixmap figura = QPixmap::fromImage(storedpicture::ReadFile(arquivo));
    // Without a readable picture the image stays as LimpaPainelProduto left it, empty.
    if (!figura.isNull())
        ui->imgProduto->setPixmap(figura.scaled(ui->imgProduto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    if (documento_ == TipoDocumento::Pedido) {
        ui->gbDetalhes->setVisible(true);
        ui->lbPRODUTOR->setText(q->FieldByName(u"PRODUTOR"_s).AsString().trimmed());
        ui->lbMARCA->setText(q->FieldByName(u"MARCA"_s).AsString().trimmed());
        // the counts as far as the grid shows them: never ahead of a blind picking or checking
        const bool contagens = SeparacaoParcial && ColunaVista(GradeAtual(), kContem);
        for (QWidget *w : {static_cast<QWidget *>(ui->lbTituloContem), static_cast<QWidget *>(ui->lbCONTEM),
                           static_cast<QWidget *>(ui->lbTituloEmFalta), static_cast<QWidget *>(ui->lbQTDFAL)})
            w->setVisible(contagens);
        if (SeparacaoParcial) {
            Field &contem = q->FieldByName(kContem);
            Field &emFalta = q->FieldByName(kEmFalta);
            const int largura = Conferencia ? q->FieldByName(u"QTDITE"_s).DisplayWidth() : 7;
            contem.SetDisplayLabel(u"Contém"_s);
            emFalta.SetDisplayLabel(u"Em Falta"_s);
            contem.SetDisplayWidth(largura);
            emFalta.SetDisplayWidth(largura);
            // The text is emptied as well as the label hidden, so a count that must not be seen is
            // not left in the widget.
            ui->lbCONTEM->setText(contagens ? contem.DisplayText() : QString());
            ui->lbQTDFAL->setText(contagens ? emFalta.DisplayText() : QString());
        }
    }
}

// ---------------------------------------------------------------- colours

void TfrmSeparacaoMer::CorCelula(const GridCellInfo &celula, GridCellColors &cores) const
{
    if (Pendencia == 1)
        return;   // the grid's own colours while a redo waits
    // The values come from the cell's own row, not from the query's current record, since the rows
    // being painted are mostly other lines.
    ValoresLinha linha{celula.Value(kContem), celula.Value(kEmFalta), celula.Value(kConferido),
                       celula.Value(u"QTDITE"_s)};
    QColor texto, fundo;
    // Pendencia 3 turns on the first of the two reveal arguments but not the second. It lasts
    // until the next scan, when ProcessaLeitura sets Pendencia back to 0.
    CoresLinha(linha, Conferencia, ConferenciaRevelada || Pendencia == 3, ConferenciaRevelada, texto, fundo);
    cores.foreground = texto;
    // A selected cell keeps the grid's selection background and takes only the text colour.
    if (!celula.selected)
        cores.background = fundo;
}

// ---------------------------------------------------------------- filter, legend, help

void TfrmSeparacaoMer::btFiltrarClick()
{
    // the button toggles itself; the lines follow it
    Dados().FiltraEmAberto(ui->btFiltrar->isChecked() && !Conferencia);
    // The filter changes which records are counted and may change the current line, so both the
    // footer and the panel are redone after it.
    AtualizaRodape();
    AtualizaPainelProduto();
}

void TfrmSeparacaoMer::MostraLegenda()
{
    // Set before the legend is fetched and run, so that it opens for the mode now on screen.
    ModoLegenda = Conferencia;
    TfrmSepLeg &legenda = Legenda();
    ExecModal(legenda);
}

QString TfrmSeparacaoMer::EnderecoAjuda()
{
    // The address in the program's settings wins; the built-in one serves only when the key is
    // absent.
    return ConfiguracaoPrograma()
        ->value(u"Ajuda/SeparacaoMercadorias"_s, u"https://lojara.example/wiki/Separa%C3%A7%C3%A3o_de_Mercadorias"_s)
        .toString();
}

void TfrmSeparacaoMer::lbAjudaClick()
{
    QDesktopServices::openUrl(QUrl(EnderecoAjuda()));
}

// ---------------------------------------------------------------- labels and printer

void TfrmSeparacaoMer::HabilitaImpressao()
{
    ui->btImpressao->setEnabled(ImprimeEtiqueta);
    if (!ImprimeEtiqueta) {
        // With labels off, a pending printer choice is dropped too. Unchecking the button in code
        // does not emit clicked, so the flag has to be cleared by itself.
        EscolherImpressora = false;
        ui->btImpressao->setChecked(false);
    }
}

void TfrmSeparacaoMer::AplicaConfigEtiqueta(const ConfigEtiqueta &config)
{
    ImprimeEtiqueta = config.Ativa();
    FormatoEtiqueta = config.formato;
    // Called last because it reads the ImprimeEtiqueta just assigned.
    HabilitaImpressao();
}

// The leading :: selects the free function; without it the name would resolve to this method.
void TfrmSeparacaoMer::CarregaConfigEtiqueta() { AplicaConfigEtiqueta(::CarregaConfigEtiqueta()); }

void TfrmSeparacaoMer::ConfiguraEtiqueta() { AplicaConfigEtiqueta(::ConfiguraEtiqueta(this)); }

void TfrmSeparacaoMer::btImpressaoClick()
{
    // Only marks the request: ImprimeEtiquetas asks for the printer at the next label print, then
    // clears the flag and the button, so one click serves one print.
    EscolherImpressora = ImprimeEtiqueta && ui->btImpressao->isChecked();
}

/*
 * Turns a typed product code into lines for the order, opening a grid of quantities by colour and
 * size when the code does not lead to a single reference. DigitaQuantidades tries the supplier's
 * reference, then the data module's search, and builds the dialog for the first product found.
 * MontaGrade fills the grid and the parallel lists referencias_ and precos_, indexed by row and
 * size; btOKClick reads the cells back against those lists into grades_. ajustando_ keeps the
 * code's own writes to the grid from being handled as typing.
 */
#include "purchasing/ljfdigat.h"

#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflcref.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljddigat.h"
#include "purchasing/ljfcdped.h"

#include <QAbstractItemView>
#include <QColor>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// No thousands separator is written, so valorQuantidade gets a plain number to read back: with a
// comma as the decimal separator, 1234.5 shows as "1234,50".
QString textoQuantidade(double valor)
{
    return QString::number(valor, 'f', 2).replace(u'.', FormatSettings().DecimalSeparator);
}

double valorQuantidade(const QString &texto)
{
    return Field::ReadNumber(texto, nullptr).toDouble();
}

} // namespace

TfrmDigitacaoAtacado::TfrmDigitacaoAtacado(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDigitacaoAtacado"_s);
    setWindowTitle(u"Digitação Para Atacado"_s);
    auto *layout = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    edDescricao_ = new QLineEdit(this);
    edDescricao_->setObjectName(u"edDescricao"_s);
    edDescricao_->setReadOnly(true);
    edEspecificacao_ = new QLineEdit(this);
    edEspecificacao_->setObjectName(u"edEspecificacao"_s);
    edEspecificacao_->setReadOnly(true);
    topo->addWidget(edDescricao_, 3);
    topo->addWidget(edEspecificacao_, 2);
    layout->addLayout(topo);
    grade_ = new QTableWidget(this);
    grade_->setObjectName(u"gd_Referencia"_s);
    grade_->verticalHeader()->hide();
    grade_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed);
    layout->addWidget(grade_, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btOK_ = new QPushButton(u"O&K"_s, this);
    btOK_->setObjectName(u"btOK"_s);
    btCancelar_ = new QPushButton(u"&Cancelar"_s, this);
    btCancelar_->setObjectName(u"btCancelar"_s);
    btOK_->setAutoDefault(false);
    btCancelar_->setAutoDefault(false);
    botoes->addWidget(btOK_);
    botoes->addWidget(btCancelar_);
    layout->addLayout(botoes);
    connect(btOK_, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancelar_, &QPushButton::clicked, this, &QDialog::reject);
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] {
        if (btOK_->isEnabled())
            btOKClick();
    });
    connect(grade_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { celulaAlterada(item); });
    resize(720, 360);
}

void TfrmDigitacaoAtacado::MontaGrade(TdmDigitacaoAtacado &dados)
{
    ajustando_ = true;
    Query &titulo = dados.qrTitulo();
    Query &consulta = dados.qrDin_Consulta();
    tamanhos_.clear();
    // The empty title stands over the colour names, which is why size c sits in grid column c + 1
    // throughout.
    QStringList titulos{QString()};
    for (titulo.First(); !titulo.Eof(); titulo.Next()) {
        tamanhos_ << titulo.FieldByName(u"CODTAM"_s).AsString().trimmed();
        titulos << titulo.FieldByName(u"ITESUB"_s).AsString().trimmed();
    }
    // one row per colour in the colours' display order
    cores_.clear();
    QStringList nomesCores;
    referencias_.clear();
    precos_.clear();
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const int cor = consulta.FieldByName(u"CODCOR"_s).AsInteger();
        // A colour not met before opens a row with a blank reference and price 0 for each size, so
        // the sizes must be read before this loop. The rows keep the order in which the query
        // first gives their colours.
        int linha = cores_.indexOf(cor);
        if (linha < 0) {
            cores_ << cor;
            nomesCores << consulta.FieldByName(u"ITEDIV"_s).AsString().trimmed();
            referencias_.append(QList<QString>(tamanhos_.size()));
            precos_.append(QList<double>(tamanhos_.size(), 0));
            linha = cores_.size() - 1;
        }
        const int coluna = tamanhos_.indexOf(consulta.FieldByName(u"CODTAM"_s).AsString().trimmed());
        // A size missing from the titles has no column, so its reference and price are passed
        // over.
        if (coluna >= 0) {
            referencias_[linha][coluna] = consulta.FieldByName(u"REFPRO"_s).AsString();
            precos_[linha][coluna] = consulta.FieldByName(u"PRECOV"_s).AsFloat();
        }
        if (edDescricao_->text().isEmpty()) {
            edDescricao_->setText(consulta.FieldByName(u"DESMAT"_s).AsString());
            edEspecificacao_->setText(consulta.FieldByName(u"ESPMAT"_s).AsString());
        }
    }
    // clear() drops the items and headers but keeps the dimensions. The counts are set before the
    // labels, and the header items used below exist only after the labels.
    grade_->clear();
    grade_->setColumnCount(titulos.size());
    grade_->setRowCount(cores_.size());
    grade_->setHorizontalHeaderLabels(titulos);
    const int caractere = QFontMetrics(grade_->font()).averageCharWidth();
    grade_->setColumnWidth(0, 20 * caractere);
    for (int c = 0; c < tamanhos_.size(); ++c) {
        grade_->horizontalHeaderItem(c + 1)->setData(Qt::UserRole, QString(u"T_"_s + tamanhos_.at(c)));
        grade_->setColumnWidth(c + 1, 14 * caractere);
    }
    const QColor cinza = palette().color(QPalette::Button);
    for (int l = 0; l < cores_.size(); ++l) {
        auto *nome = new QTableWidgetItem(nomesCores.at(l));
        nome->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        nome->setData(Qt::UserRole, cores_.at(l));
        grade_->setItem(l, 0, nome);
        for (int c = 0; c < tamanhos_.size(); ++c) {
            auto *celula = new QTableWidgetItem;
            celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A colour and size without a reference cannot be ordered: the cell is grey, refuses
            // editing and stays empty, which btOKClick reads as 0.
            if (referencias_.at(l).at(c).isEmpty()) {
                celula->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                celula->setBackground(cinza);
                celula->setForeground(Qt::black);
            } else {
                celula->setText(textoQuantidade(0));
            }
            grade_->setItem(l, c + 1, celula);
        }
    }
    if (grade_->rowCount() > 0 && grade_->columnCount() > 1)
        grade_->setCurrentCell(0, 1);
    ajustando_ = false;
}

// A typed cell shows its number with two decimals; an emptied one is 0.
void TfrmDigitacaoAtacado::celulaAlterada(QTableWidgetItem *item)
{
    if (ajustando_ || !item || item->column() == 0 || !(item->flags() & Qt::ItemIsEditable))
        return;
    // setText fires itemChanged again; the flag stops the handler from entering itself. With a
    // decimal comma, "3" becomes "3,00".
    ajustando_ = true;
    item->setText(textoQuantidade(valorQuantidade(item->text())));
    ajustando_ = false;
}

void TfrmDigitacaoAtacado::btOKClick()
{
    // an editor still open gives its text to the cell
    btOK_->setFocus();
    grades_.clear();
    for (int l = 0; l < grade_->rowCount(); ++l)
        for (int c = 0; c < tamanhos_.size(); ++c) {
            const QTableWidgetItem *celula = grade_->item(l, c + 1);
            const double valor = celula ? valorQuantidade(celula->text()) : 0;
            if (valor > 0)
                grades_.append({referencias_.at(l).at(c), valor, precos_.at(l).at(c)});
        }
    // With no quantity above zero, confirming counts as cancelling, so an accepted dialog has at
    // least one entry in grades_.
    if (grades_.isEmpty())
        reject();
    else
        accept();
}

// Succeeds in two shapes. When the code leads straight to a reference, codigo is replaced by it
// and linhas holds one empty string; when the grid was used, codigo stays as typed and linhas
// holds "reference;quantity;" entries. It returns false with linhas empty when nothing is found or
// the dialog is cancelled.
bool TfrmDigitacaoAtacado::DigitaQuantidades(QString &codigo, const QString &filfor, const QString &codfor,
                                             const QString &tipfor, QStringList &linhas, QWidget *parent)
{
    linhas.clear();
    // 1. the supplier's own reference first
    QString referencia = codigo;
    // A copy is searched, so codigo keeps what was typed unless a reference is found. Without the
    // search form this step is skipped.
    if (FrmBuscaProdRef && FrmBuscaProdRef->LocalizaReferenciaFornecedor(referencia, filfor, codfor, tipfor)) {
        codigo = referencia;
        linhas << QString();
        return true;
    }
    // The shared data module is used when there is one, else a temporary one. proprio is declared
    // before fecha and so destroyed after it, which keeps the module alive while Fecha() runs.
    std::unique_ptr<TdmDigitacaoAtacado> proprio;
    TdmDigitacaoAtacado *dados = dmDigitacaoAtacado;
    if (!dados) {
        proprio = std::make_unique<TdmDigitacaoAtacado>();
        dados = proprio.get();
    }
    struct Fecha {
        TdmDigitacaoAtacado &d;
        ~Fecha()
        {
            // An exception leaving a destructor would end the program, so a failed close is
            // swallowed.
            try {
                d.Fecha();
            } catch (...) {
            }
        }
    } fecha{*dados};
    // 2. the four searches
    {
        // The inner block ends the wait cursor before a message or the grid is shown.
        WaitCursor espera;
        dados->AbreBusca(codigo.trimmed());
    }
    Query &b = dados->qrDin_Busca();
    // 3.
    if (b.IsEmpty()) {
        ExibeMensagem(u"Nenhum produto foi encontrado com este código!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    // 4.
    b.First();
    const QString unica = b.FieldByName(u"REFPRO"_s).AsString();
    // A sole row marked "<...>" is not taken as a reference and goes on to the grid, as several
    // rows do.
    if (b.RecordCount() == 1 && unica != u"<...>"_s) {
        codigo = unica;
        linhas << QString();
        return true;
    }
    // 5. the first row's product by colour and size
    dados->AbreProduto(b.FieldByName(u"FILMAT"_s).AsString(), b.FieldByName(u"CODMAT"_s).AsString());
    TfrmDigitacaoAtacado tela(parent);
    tela.MontaGrade(*dados);
    if (ExecModal(tela) != QDialog::Accepted)
        return false;
    // The quantity is written with a comma whatever the regional separator, and without padding
    // zeros: 2.50 gives "2,5" and 12 gives "12". The price kept in TGrade is not part of the line.
    for (const TGrade &g : tela.Grades())
        linhas << g.referencia + u';' + QString::number(g.quantidade, 'g', 15).replace(u'.', u',') + u';';
    return !linhas.isEmpty();
}

// ---------------------------------------------------------------- the order screen's entry

bool AcoesPedCompra::DigitaQuantidades(QString &codigo, const QString &filfor, const QString &codfor,
                                       const QString &tipfor, QStringList &linhas)
{
    return TfrmDigitacaoAtacado::DigitaQuantidades(codigo, filfor, codfor, tipfor, linhas, Tela);
}

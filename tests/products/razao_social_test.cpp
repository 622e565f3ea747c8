// The supplier's name ("Razão Social") on the product screen's supplier page, as a person reads
// it: dark enough on its grey cell, whether the user may change the product or the page is locked.
#include "tela_produto.h"

#include "platform/widgets/dbgrid.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace produto {
namespace {

// The relative luminance of a colour and the contrast of two colours, as accessibility guidelines
// measure them (4.5 is the least they ask of text).
double Luminancia(QColor c)
{
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

double Contraste(QColor a, QColor b)
{
    const double la = Luminancia(a), lb = Luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using RazaoSocial = TelaProduto;

TEST_F(RazaoSocial, TheSuppliersNameReadsDarkOnItsGreyCell)
{
    const auto clica = [](QTabWidget *pagina, const char *aba) {
        QWidget *w = pagina->findChild<QWidget *>(QString::fromLatin1(aba));
        QTest::mouseClick(pagina->tabBar(), Qt::LeftButton, {}, pagina->tabBar()->tabRect(pagina->indexOf(w)).center());
    };
    for (const bool altera : {true, false}) {
        SCOPED_TRACE(altera ? "the user may change products" : "the user may not change products");
        suite->Exec(u"DELETE FROM tt_ied WHERE tabela = 'PRO'"_s);
        Direitos(true, altera);
        delete tela.data();
        Digita(u"1"_s);
        ASSERT_TRUE(tela->Edicao());
        clica(W<QTabWidget>("pcGeral"), "tsgrade");
        clica(W<QTabWidget>("pcGrade"), "tsFornecedores");
        auto *grade = W<DBGrid>("gdPxF");
        ASSERT_EQ(grade->isEnabled(), altera);
        ASSERT_GT(grade->model()->rowCount(), 0);
        QApplication::processEvents();
        if (!altera)
            SalvaTela(tela, u"produto_fornecedores_sem_alteracao"_s);

        // the cell as drawn: its background at its left edge, its text the darkest of its pixels
        const QImage foto = grade->viewport()->grab().toImage();
        const QRect celula = grade->visualRect(grade->model()->index(0, grade->ColumnIndex(u"NOMCLI"_s)));
        ASSERT_TRUE(celula.isValid());
        const QColor fundo = foto.pixelColor(celula.left() + 1, celula.center().y());
        QColor texto = fundo;
        for (int y = celula.top() + 2; y < celula.bottom() - 1; ++y)
            for (int x = celula.left() + 2; x < celula.right() - 1; ++x)
                if (Luminancia(foto.pixelColor(x, y)) < Luminancia(texto))
                    texto = foto.pixelColor(x, y);
        EXPECT_GE(Contraste(texto, fundo), 4.5) << "text " << texto.name().toStdString() << " on "
                                                << fundo.name().toStdString();
    }
}

} // namespace
} // namespace produto

// Labels show their text as it stands. In Qt's automatic format a label lays its text out as rich
// text whenever the first line looks like markup, so a stored name such as <img src="..."> would
// open the file it names. UsePlainTextLabels, called once at start, makes every label of the
// program plain text unless it asks for another format itself (Qt::RichText set on it), tooltips
// included, since Qt shows them in a label of their own.
#pragma once

void UsePlainTextLabels();

#include "frmPrincipal.h"

// Filling the window from the catalogue: the lists and price tables at start-up and on a
// change of family, and letting the catalogue go when the window unloads.

void frmPrincipal::Form_Load()
{
    // Loads the families and the first family's lists and tables from the catalogue.
}

void frmPrincipal::cmbFamilias_Click()
{
    // Reloads the programs, years, seats and their price tables of the chosen family.
}

void frmPrincipal::Form_Unload()
{
    // Releases the catalogue; it never cancels the close.
}
